#pragma once
#include "platform/Workspace.h"
#include "platform/linux/ProcessApps.h"
#include "platform/linux/x11/XcbConnection.h"

namespace mulvo {

// The active window from _NET_ACTIVE_WINDOW, its process from the X-Resource
// extension (_NET_WM_PID as a fallback), the app from /proc and desktop entries.
class X11Workspace final : public Workspace {
public:
    X11Workspace();

    std::optional<RunningApp> frontmostApp() override;
    std::optional<RunningApp> app(pid_t pid) override;
    bool runsSystemCode(pid_t pid) override;
    std::optional<pid_t> clipboardOwnerPid() override;

    // The window _NET_ACTIVE_WINDOW names; without a window manager that
    // keeps it, the top-level window of the input focus; absent when that is
    // none, the root or the window manager's own.
    std::optional<std::uint32_t> activeWindow() override;
    // The app behind a window: its client's process, described.
    std::optional<RunningApp> windowApp(std::uint32_t window) override;

private:
    std::optional<xcb_window_t> focusedTopLevel();
    // A window of the window manager's process (_NET_SUPPORTING_WM_CHECK).
    bool ofWindowManager(xcb_window_t window);
    std::optional<WindowClass> windowClass(xcb_window_t window);

    XcbConnection x_;
    ProcessApps apps_;
};

} // namespace mulvo
