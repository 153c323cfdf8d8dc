#include "link/cliplog/ClipLogLines.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace mulvo::ClipLogLines {
namespace {

std::string line(const nlohmann::json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

} // namespace

std::string wrote(std::uint64_t stamp, std::uint32_t owner, std::string_view process, std::int32_t pid) {
    char window[16];
    std::snprintf(window, sizeof window, "0x%x", owner);
    return line({{"eventMessage", "general has new generation " + std::to_string(stamp) + " with owner " + window +
                                      " - process: " + std::string(process) + " - pid: " + std::to_string(pid)}});
}

std::string read(std::uint64_t stamp, std::string_view target, std::string_view image, std::int32_t pid) {
    return line({{"eventMessage", "CopyData('Apple CFPasteboard general' gen: " + std::to_string(stamp) +
                                      " item: 0 flavor: '" + std::string(target) + "')"},
                 {"processImagePath", image},
                 {"processID", pid}});
}

std::string ready() { return line({{"ready", true}}); }

} // namespace mulvo::ClipLogLines
