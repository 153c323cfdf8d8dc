#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/EpochSeconds.h"
#include "base/TextRange.h"

namespace mulvo {

// One command read from a history file. `bytes` covers everything the removal
// must cut to take the command out (its line feeds and metadata lines); it is
// empty for formats that are not rewritten byte by byte (JSON, databases).
struct HistoryEntry {
    std::string text;
    TextRange bytes;
    std::optional<std::int64_t> rowid;
    std::optional<Date> date;

    bool operator==(const HistoryEntry&) const = default;
};

// A file that does not have its format's shape, so it can be neither read nor
// rewritten safely. The message is shown to the user as it stands.
class HistoryParseError : public std::runtime_error {
public:
    static HistoryParseError unsafe(const std::string& message) { return HistoryParseError(message); }

private:
    explicit HistoryParseError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace mulvo
