#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/DesktopSupport.h"
#include "support/TempFolder.h"

namespace mulvo::test {

// A program that takes pastes, its standard output going to a file; killed
// at the end.
class Target {
public:
    Target(const QString& program, const QStringList& arguments, const std::filesystem::path& output)
        : process_(program, arguments, output),
          output_(output) {}
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    std::string output() const { return fileBytes(output_); }
    qint64 pid() const { return process_.pid(); }

private:
    OutsideProcess process_;
    std::filesystem::path output_;
};

// What the paste target (support/paste_target.cpp) said: its window once
// focused, the Ctrl+V presses that reached it and the text each brought.
namespace pasteTarget {

inline std::uint32_t windowOf(const std::string& output) {
    const auto at = output.find("ready ");
    return at == std::string::npos ? 0 : static_cast<std::uint32_t>(std::stoul(output.substr(at + 6)));
}

inline bool pasted(const std::string& output, const std::string& text) {
    return output.find("text " + text) != std::string::npos;
}

// The lines that start with `start`.
inline int lines(const std::string& output, const std::string& start) {
    int count = 0;
    for (auto at = output.find(start); at != std::string::npos; at = output.find(start, at + 1))
        count += at == 0 || output[at - 1] == '\n';
    return count;
}

inline int pastes(const std::string& output) { return lines(output, "paste\n"); }

// Types a key into the target, which is in front, and waits until it has it:
// whatever was sent to the target before has reached it by then. The key is
// rubbed out, so that the next paste brings only itself.
inline bool roundTrip(const Target& target) {
    const int before = lines(target.output(), "key z\n");
    runOutside("xdotool", {"key", "z", "BackSpace"});
    return waitUntil([&] { return lines(target.output(), "key z\n") > before; });
}

} // namespace pasteTarget
} // namespace mulvo::test
