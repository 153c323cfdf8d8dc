/*
 * Answers questions about windows and the processes behind them over the workspace's X connection.
 * The active window comes from the window manager's _NET_ACTIVE_WINDOW, else the focused top-level
 * window, with the manager's own windows left out. The app behind a window is found by pid and
 * WM_CLASS and described by apps_. It also finds the process that owns the CLIPBOARD selection.
 */
#include "platform/linux/x11/X11Workspace.h"

#include "platform/LogSink.h"
#include "platform/linux/SystemCode.h"

namespace mulvo {

X11Workspace::X11Workspace() {
    if (!x_.ok()) Log::appError("The workspace couldn't connect to the X server");
}

std::optional<WindowClass> X11Workspace::windowClass(xcb_window_t window) {
    // WM_CLASS is two NUL-terminated strings: instance, then class.
    const auto value = x_.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!value || value->empty()) return std::nullopt;
    const auto end = value->find('\0');
    WindowClass names;
    names.instance = value->substr(0, end);
    // With no NUL the whole value is the instance and className keeps its default. Example:
    // "xterm\0XTerm\0" gives instance "xterm" and class "XTerm".
    if (end != std::string::npos) {
        const auto rest = value->substr(end + 1);
        names.className = rest.substr(0, rest.find('\0'));
    }
    return names;
}

std::optional<xcb_window_t> X11Workspace::activeWindow() {
    if (!x_.ok()) return std::nullopt;
    const auto named = x_.cardinal(x_.root(), x_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // No window manager names one: the top-level window that has the focus.
    const auto active = named ? named : focusedTopLevel();
    // None, the root and the manager's own windows all count as no active application window.
    if (!active || *active == XCB_NONE || *active == x_.root() || ofWindowManager(*active)) return std::nullopt;
    return active;
}

bool X11Workspace::ofWindowManager(xcb_window_t window) {
    // With no application in front the window manager focuses a window of its
    // own (Openbox its check window); a frame of a reparenting one is its too.
    const auto check = x_.cardinal(x_.root(), x_.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || *check == XCB_NONE) return false;
    if (window == *check) return true;
    const auto manager = x_.clientPid(*check);
    // A window whose client pid equals the check window's, such as a frame, counts as the
    // manager's. If either pid is unknown the result is false.
    return manager && manager == x_.clientPid(window);
}

std::optional<xcb_window_t> X11Workspace::focusedTopLevel() {
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // PointerRoot focus names no window, since keys go wherever the pointer is.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == x_.root())
        return std::nullopt;
    xcb_window_t window = focus->focus;
    // Up to the child of the root.
    for (int depth = 0; depth < 64; ++depth) {
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree) return std::nullopt;
        // A parent equal to the root makes this window the top-level one.
        if (tree->parent == tree->root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
    return std::nullopt;
}

std::optional<RunningApp> X11Workspace::windowApp(xcb_window_t window) {
    if (!x_.ok()) return std::nullopt;
    auto pid = x_.clientPid(window);
    // The window's _NET_WM_PID property is read only when x_.clientPid gives no pid.
    if (!pid) {
        if (const auto wmPid = x_.cardinal(window, x_.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL))
            pid = static_cast<pid_t>(*wmPid);
    }
    if (!pid) return std::nullopt;
    return apps_.describe(*pid, windowClass(window));
}

std::optional<RunningApp> X11Workspace::frontmostApp() {
    const auto active = activeWindow();
    return active ? windowApp(*active) : std::nullopt;
}

std::optional<RunningApp> X11Workspace::app(pid_t pid) { return apps_.describe(pid); }

bool X11Workspace::runsSystemCode(pid_t pid) { return SystemCode::runs(pid); }

std::optional<pid_t> X11Workspace::clipboardOwnerPid() {
    if (!x_.ok()) return std::nullopt;
    return x_.clientPid(x_.selectionOwner(x_.atom("CLIPBOARD")));
}

} // namespace mulvo
