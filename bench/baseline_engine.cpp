// Compiled against the baseline's sources, with `mulvo` renamed (see BaselineEngine.h).
#include "bench/BaselineEngine.h"

#include <cstdio>
#include <cstdlib>

#include "engine/SecretScanner.h"

namespace baseline {

struct Engine::Loaded {
    std::unique_ptr<mulvo::SecretScanner> scanner;
};

Engine::Engine(const std::string& rulesPath) : loaded_(std::make_unique<Loaded>()) {
    try {
        loaded_->scanner = mulvo::SecretScanner::load(rulesPath);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "baseline engine: %s\n", error.what());
        std::exit(2);
    }
}

Engine::~Engine() = default;

std::size_t Engine::scan(std::string_view text) const { return loaded_->scanner->scan(text).size(); }

} // namespace baseline
