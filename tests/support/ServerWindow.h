#pragma once
#include <algorithm>
#include <cstring>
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

// Whether the server has the window mapped with every ancestor: on screen.
inline bool viewable(XcbConnection& x, xcb_window_t window) {
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether a client holds the keyboard, as a panel that takes the keys does:
// a grab of the test's own is refused. One that succeeds lets go at once.
inline bool keyboardHeldElsewhere(XcbConnection& x) {
    const XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        x.get(), xcb_grab_keyboard(x.get(), 0, x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(x.get(), XCB_CURRENT_TIME);
        xcb_flush(x.get());
    }
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

// Whether the atom list property `list` of a window holds `atom`.
inline bool hasAtom(XcbConnection& x, xcb_window_t window, const char* list, const char* atom) {
    const std::string atoms = x.property(window, x.atom(list), XCB_ATOM_ATOM).value_or("");
    const xcb_atom_t wanted = x.atom(atom);
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= atoms.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t held = XCB_ATOM_NONE;
        std::memcpy(&held, atoms.data() + at, sizeof held);
        if (held == wanted) return true;
    }
    return false;
}

// Where the server stacks a top-level window now: the place, counted from the
// bottom, of the root's child that holds it (the frame a window manager put
// it in, or the window itself); absent when it is not on the root.
inline std::optional<std::size_t> stackingPlace(XcbConnection& x, xcb_window_t window) {
    const auto tree = [&](xcb_window_t of) {
        return XcbReply<xcb_query_tree_reply_t>(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), of), nullptr));
    };
    for (auto up = tree(window); up && up->parent != x.root(); up = tree(window)) window = up->parent;
    const auto root = tree(x.root());
    if (!root) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(root.get());
    const auto count = static_cast<std::size_t>(xcb_query_tree_children_length(root.get()));
    const auto at = std::find(children, children + count, window);
    if (at == children + count) return std::nullopt;
    return static_cast<std::size_t>(at - children);
}

} // namespace mulvo::test
