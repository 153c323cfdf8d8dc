#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "watch/CorePboardLog.h"

namespace mulvo {

// Turns the clipboard log tool's output, chunk by chunk, into batches of
// events. Lines are cut in the byte buffer and only complete lines decoded.
class LineBatcher {
public:
    // An unfinished line longer than this is thrown away; the rest of it, when
    // its newline comes, counts as a line of its own.
    static constexpr std::size_t maxPending = 1'000'000;

    // The events of the lines this chunk completes, as a JSON array; nothing
    // when they hold none.
    std::optional<nlohmann::json> take(std::string_view chunk);
    // True once a complete line went by: the tool's first line says it is ready.
    bool sawLine() const { return sawLine_; }

    static nlohmann::json toJson(const PboardEvent& event);

private:
    std::string pending_;
    bool sawLine_ = false;
};

} // namespace mulvo
