#pragma once
// The engine of an earlier commit, built from its own sources into a namespace
// of its own (bench/CMakeLists.txt, MULVO_BENCH_BASELINE), behind an interface
// that names none of its types.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace baseline {

class Engine {
public:
    // Loads a rules.json; exits with a message if it cannot.
    explicit Engine(const std::string& rulesPath);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The findings of a full scan of `text`.
    std::size_t scan(std::string_view text) const;

private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded_;
};

} // namespace baseline
