#include "link/cliplog/ClipLogLines.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace mulvo::ClipLogLines {
namespace {

std::string line(const nlohmann::json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

// The size of the valid UTF-8 sequence that starts `text`, 0 when none does.
std::size_t sequenceSize(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    const std::size_t size = lead >= 0xc2 && lead <= 0xdf   ? 2
                             : lead >= 0xe0 && lead <= 0xef ? 3
                             : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                            : 0;
    if (size == 0 || text.size() < size) return 0;
    char32_t scalar = lead & (0x7f >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((at(i) & 0xc0) != 0x80) return 0;
        scalar = scalar << 6 | (at(i) & 0x3f);
    }
    const bool shortest = size == 2 || (size == 3 && scalar >= 0x800) || (size == 4 && scalar >= 0x10000);
    const bool surrogate = scalar >= 0xd800 && scalar <= 0xdfff;
    return shortest && !surrogate && scalar <= 0x10ffff ? size : 0;
}

// A process name as the message carries it. Any file name can be given to a
// program, and the parser takes the first " - pid: <digits>" after the name
// for the owner's pid, so a name must never hold that: the colon of " - pid:"
// is escaped, and so are the backslash, control characters and bytes that are
// not UTF-8 (as \xHH), which keeps every name on one line and distinct.
std::string messageName(std::string_view name) {
    constexpr std::string_view pidLabel = " - pid";
    std::string out;
    out.reserve(name.size());
    const auto escape = [&](unsigned char byte) {
        static constexpr char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
    };
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const std::size_t size = sequenceSize(name.substr(i));
        if (byte == '\\') {
            out += "\\\\";
        } else if (size == 0 || byte < 0x20 || byte == 0x7f || (byte == ':' && out.ends_with(pidLabel))) {
            escape(byte);
        } else {
            out.append(name.substr(i, size));
            i += size;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace

std::string wrote(std::uint64_t stamp, std::uint32_t owner, std::string_view process, std::int32_t pid) {
    char window[16];
    std::snprintf(window, sizeof window, "0x%x", owner);
    return line({{"eventMessage", "general has new generation " + std::to_string(stamp) + " with owner " + window +
                                      " - process: " + messageName(process) + " - pid: " + std::to_string(pid)}});
}

std::string read(std::uint64_t stamp, std::string_view target, std::string_view image, std::int32_t pid) {
    return line({{"eventMessage", "CopyData('Apple CFPasteboard general' gen: " + std::to_string(stamp) +
                                      " item: 0 flavor: '" + std::string(target) + "')"},
                 {"processImagePath", image},
                 {"processID", pid}});
}

std::string ready() { return line({{"ready", true}}); }

} // namespace mulvo::ClipLogLines
