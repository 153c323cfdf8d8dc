#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "platform/Defaults.h"

namespace mulvo {

// Defaults kept as one JSON object per suite in
// <config home>/<applicationID>/<suite>.json (see XdgFolders).
// The file is read once at construction and rewritten whole, atomically, on
// every change. A file that is not a JSON object reads as empty, is logged, and
// stays on disk until the next write replaces it. Within an object, a value
// that cannot be read (a number out of range, say) or nests deeper than
// maxDepth is left out with a log line, and the other keys are kept.
class JsonDefaults final : public Defaults {
public:
    // Settings are a few dozen short values and lists of application ids;
    // a file larger than this was not written by the program.
    static constexpr std::size_t maxFileBytes = std::size_t{4} << 20;
    // No setting nests more than a few levels.
    static constexpr std::size_t maxDepth = 64;

    // Throws std::invalid_argument for a suite that is not a plain file name.
    explicit JsonDefaults(std::string_view suite);
    // A suite stored in an explicit file (tests, tools).
    explicit JsonDefaults(std::filesystem::path file);

    std::optional<Value> object(std::string_view key) const override;
    void setObject(std::string_view key, Value value) override;
    void removeObject(std::string_view key) override;
    void clear() override;

    const std::filesystem::path& file() const { return file_; }
    // The folder that holds every suite of the program.
    static std::filesystem::path folder();

private:
    void load();
    void save();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace mulvo
