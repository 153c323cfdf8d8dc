#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/AppIdentity.h"
#include "platform/ApplicationID.h"

namespace mulvo {

// A running process seen as an application.
struct RunningApp {
    pid_t pid = 0;
    // The resolved executable (/proc/<pid>/exe); empty when it cannot be read.
    std::string executable;
    // The kernel's process name (/proc/<pid>/comm).
    std::string process;
    AppIdentity identity;
};

// The desktop's view of running applications.
class Workspace {
public:
    // This program's own identifier: the desktop-file id it installs under.
    static constexpr std::string_view ownBundleID = applicationID;

    virtual ~Workspace() = default;

    // The app of the active window, or absent when no window is active or its
    // process cannot be found.
    virtual std::optional<RunningApp> frontmostApp() = 0;
    // The app behind a process id, or absent when the process is gone.
    virtual std::optional<RunningApp> app(pid_t pid) = 0;
    // The process that owns the clipboard now, or absent.
    virtual std::optional<pid_t> clipboardOwnerPid() = 0;
    // The window the user works in, or absent.
    virtual std::optional<std::uint32_t> activeWindow() = 0;
    // The app behind a window, or absent.
    virtual std::optional<RunningApp> windowApp(std::uint32_t window) = 0;
    // Whether the process runs the system's own files alone, which no program
    // can fake by its name; false when it cannot be told.
    virtual bool runsSystemCode(pid_t pid) = 0;
};

} // namespace mulvo
