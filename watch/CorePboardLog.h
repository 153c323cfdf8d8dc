#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/AppIdentity.h"

namespace mulvo {

// One clipboard event of the log: who wrote a generation, or who read a type
// of data from one. On Linux a generation is an owner-change stamp.
struct PboardEvent {
    enum class Kind { wrote, read };
    Kind kind = Kind::read;
    std::int64_t generation = 0;
    std::int32_t pid = 0;
    // For a write the owner's name as the message gives it; for a read the
    // last component of the reader's executable path.
    std::string process;
    std::string flavor; // reads only

    static PboardEvent wrote(std::int64_t generation, std::int32_t pid, std::string process) {
        return {Kind::wrote, generation, pid, std::move(process), {}};
    }
    static PboardEvent read(std::int64_t generation, std::int32_t pid, std::string process, std::string flavor) {
        return {Kind::read, generation, pid, std::move(process), std::move(flavor)};
    }
    bool operator==(const PboardEvent&) const = default;
};

namespace PboardLog {
// The arguments of the log stream that follows clipboard events. The Linux
// clipboard log tool takes exactly these and nothing else.
inline constexpr std::array<std::string_view, 7> arguments = {
    "stream",
    "--style",
    "ndjson",
    "--level",
    "debug",
    "--predicate",
    R"(subsystem == "com.apple.CFPasteboard" AND (eventMessage CONTAINS "has new generation" OR eventMessage BEGINSWITH "CopyData('Apple CFPasteboard general'"))",
};

// One line of the stream, without its line ending; nothing for any line that
// is no clipboard event.
std::optional<PboardEvent> parse(std::string_view line);
// One message with the path and pid of the process that logged it.
std::optional<PboardEvent> parse(std::string_view message, std::string_view processPath, std::int32_t pid);
// A JSON number as a process id: truncated toward zero; 0 for any other
// value and for a number that does not fit in 32 bits.
std::int32_t processID(const nlohmann::json& value);
// The application bundle around an executable ("….app", lower case), if any.
std::optional<std::string> appPath(std::string_view executable);
} // namespace PboardLog

namespace ClipboardReaders {
// Clipboard managers that leave a concealed copy alone.
const std::vector<KnownApp>& honoursMarker();
bool honoursMarker(const AppIdentity& app);
// Whether a read of `flavor` takes the copy's data: false for what only
// describes it (the type list, its time, the marker types and the password
// hint), which leaves a key unread; absent when the log names no type.
std::optional<bool> readsData(std::string_view flavor);
// Clipboard managers, those that honour the marker among them: they keep what
// others copy, and a window of theirs in front is no app the user works in.
const std::vector<KnownApp>& managers();
bool isManager(const AppIdentity& app, std::string_view processName);
// The system's own clipboard readers, by process name; their reads are ignored
// when the process also runs the system's own files (Workspace::runsSystemCode).
const std::vector<KnownApp>& system();
bool isSystem(std::string_view processName);
} // namespace ClipboardReaders

} // namespace mulvo
