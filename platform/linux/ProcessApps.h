#pragma once
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

#include "platform/Workspace.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/ProcessSandbox.h"

namespace mulvo {

// The window class of a toplevel window (WM_CLASS instance and class).
struct WindowClass {
    std::string instance;
    std::string className;
};

// Turns a process into an application: /proc for the executable, its name and
// its Flatpak or snap sandbox, then the desktop entry that describes it.
class ProcessApps {
public:
    // Absent when the process does not exist.
    std::optional<RunningApp> describe(pid_t pid, const std::optional<WindowClass>& windowClass = std::nullopt);

    // Who a process is, from what was read of it. Its entry is its sandbox's,
    // else the first whose program is its executable, else the one named by
    // the bus name of the service whose program it is, else one its window
    // class names (StartupWMClass, then the entry id in any case), else the
    // first whose program has the executable's or the process's name. An
    // executable `X.real` is taken for its wrapper `X` throughout. Every other
    // name it goes by becomes an alias.
    static AppIdentity identify(const RunningApp& app, const std::vector<DesktopEntry>& entries,
                                const std::vector<DbusService>& services, const std::optional<SandboxApp>& sandbox,
                                const std::optional<WindowClass>& windowClass);

private:
    DesktopEntries entries_;
};

} // namespace mulvo
