#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mulvo {

// The lines the tool prints, one JSON object each with its newline, in the
// form the link service's log parser reads. Text that is not UTF-8 (atom names
// and paths are bytes) is written with replacement characters.
namespace ClipLogLines {

// The clipboard got a new owner: `stamp` names the change, `process` is the
// owner's executable name, escaped so that no name can pass for the pid.
std::string wrote(std::uint64_t stamp, std::uint32_t owner, std::string_view process, std::int32_t pid);
// A process asked the owner of the change `stamp` for data of type `target`.
// `image` is its executable path, or "" and pid 0 when it is unknown.
std::string read(std::uint64_t stamp, std::string_view target, std::string_view image, std::int32_t pid);
// Recording has begun: events from here on are reported. No event itself.
std::string ready();

} // namespace ClipLogLines
} // namespace mulvo
