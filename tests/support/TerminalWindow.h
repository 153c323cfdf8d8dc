#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <QString>
#include <xcb/xcb.h>

#include "platform/linux/x11/XcbConnection.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"

namespace mulvo::test {

// An xterm that the user works in, writing what is typed into it to a file:
// the app that must keep the focus while the program's panels float above it.
class TerminalWindow {
public:
    // `options` go to xterm before its command.
    explicit TerminalWindow(std::filesystem::path typedInto, const QStringList& options = {})
        : typedInto_(std::move(typedInto)),
          title_(QString("mulvo-terminal-%1").arg(++made)),
          process_("xterm", QStringList{"-T", title_, "-geometry", "80x20+40+300"} + options +
                                QStringList{"-e", "sh", "-c", "exec cat > \"$0\"",
                                            QString::fromStdString(typedInto_.string())}) {
        if (!process_.started()) return;
        waitUntil([&] {
            const std::string found = runOutside("xdotool", {"search", "--onlyvisible", "--name", title_});
            if (found.empty() || found.front() < '0' || found.front() > '9') return false;
            window_ = static_cast<xcb_window_t>(std::stoul(found));
            return true;
        });
        if (window_) activate();
    }
    TerminalWindow(const TerminalWindow&) = delete;
    TerminalWindow& operator=(const TerminalWindow&) = delete;

    bool ok() const { return window_ != XCB_NONE; }
    // Made the active window, as the window manager's keys would.
    void activate() { runOutside("xdotool", {"windowactivate", "--sync", QString::number(window_)}); }
    xcb_window_t window() const { return window_; }

    // The window manager names it the active window.
    bool active() {
        return x_.cardinal(x_.root(), x_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW) == std::optional(window_);
    }
    // The server's input focus is on it or on a window inside it.
    bool focused() {
        const XcbReply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
        for (xcb_window_t at = focus ? focus->focus : XCB_NONE; at != XCB_NONE && at != x_.root();) {
            if (at == window_) return true;
            const XcbReply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(x_.get(), xcb_query_tree(x_.get(), at), nullptr));
            at = tree ? tree->parent : XCB_NONE;
        }
        return false;
    }
    // The lines typed into it so far.
    std::string typed() const { return fileBytes(typedInto_); }

private:
    // Its own title, so that a terminal of an earlier test on its way out is never taken for it.
    static inline int made = 0;

    std::filesystem::path typedInto_;
    QString title_;
    OutsideProcess process_;
    XcbConnection x_;
    xcb_window_t window_ = XCB_NONE;
};

} // namespace mulvo::test
