#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntries.h"

namespace mulvo {

// The window class of a toplevel window (WM_CLASS instance and class).
struct WindowClass {
    std::string instance;
    std::string className;
};

// Turns a process into an application: /proc for the executable, its name and
// a flatpak id, then the desktop entry that describes it.
class ProcessApps {
public:
    // Absent when the process does not exist.
    std::optional<RunningApp> describe(pid_t pid, const std::optional<WindowClass>& windowClass = std::nullopt);

    // The flatpak application id of a sandboxed process, or absent.
    static std::optional<std::string> flatpakID(pid_t pid);

private:
    const DesktopEntry* entryFor(const RunningApp& app, const std::optional<std::string>& flatpak,
                                 const std::optional<WindowClass>& windowClass);

    DesktopEntries entries_;
};

} // namespace mulvo
