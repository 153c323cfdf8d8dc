#pragma once
#include <optional>

#include <QPoint>

#include "platform/linux/x11/XcbConnection.h"

namespace mulvo::test {

// Where the server has a window's top-left corner on the root window: Qt's own
// idea of a top-level window's place can lag behind the window manager's.
inline std::optional<QPoint> serverPlace(XcbConnection& x, xcb_window_t window) {
    const XcbReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
    if (!at) return std::nullopt;
    return QPoint(at->dst_x, at->dst_y);
}

} // namespace mulvo::test
