/*
 * Sends window manager hints for Qt's floating windows over Qt's own xcb connection, so they reach
 * the server in order with Qt's requests. Each function but flush() first gets that connection
 * from qtConnection() and does nothing, or answers false, when it is null or the window is
 * XCB_NONE. They then intern the atoms they need with a blocking round trip and send their
 * requests, and the ones that change state flush. composited() uses Qt's connection only as a
 * platform check and queries through a separate XcbConnection.
 */
#include "platform/FloatingWindow.h"

#include <algorithm>
#include <array>
#include <string>

#include <QGuiApplication>

#include "platform/linux/x11/XcbConnection.h"

namespace mulvo::FloatingWindow {
namespace {

// Waits for the server's reply. only_if_exists is 0, so the server creates the atom if it is
// absent; a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Qt's connection to the X server; null on another platform.
xcb_connection_t* qtConnection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool composited() {
    if (!qtConnection()) return false;
    XcbConnection x;
    if (!x.ok()) return false;
    // The compositing manager of screen 0 owns _NET_WM_CM_S0. A missing atom and a selection with
    // no owner both mean no compositor runs.
    const xcb_atom_t selection = x.atom("_NET_WM_CM_S" + std::to_string(x.screen()));
    return selection != XCB_ATOM_NONE && x.selectionOwner(selection) != XCB_NONE;
}

void showOnAllWorkspaces(xcb_window_t window) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == XCB_NONE) return;
    // In EWMH, 0xFFFFFFFF as a desktop number means every desktop.
    const std::uint32_t everywhere = 0xFFFFFFFF;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                        &everywhere);
    xcb_flush(c);
}

// A mapped window's state cannot be set as a property the window manager reads at map time. It is
// changed by client messages sent to the root, so the root is fetched from the window's geometry
// first.
void keepAboveEverywhere(xcb_window_t window) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == XCB_NONE) return;
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) return;
    // A request about a mapped window goes to the window manager on its root.
    const auto ask = [&](std::string_view type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(c, type);
        std::copy(data.begin(), data.end(), message.data.data32);
        // Propagate is 0. Substructure redirect and notify are the events the window manager
        // selects on the root.
        xcb_send_event(c, 0, geometry->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    };
    constexpr std::uint32_t add = 1;
    constexpr std::uint32_t fromApplication = 1;
    constexpr std::uint32_t everywhere = 0xFFFFFFFF;
    // Action 1 adds the state. The data then names the first property (above), no second property,
    // and source 1, a normal application.
    ask("_NET_WM_STATE", {add, atom(c, "_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE, fromApplication, 0});
    ask("_NET_WM_DESKTOP", {everywhere, fromApplication, 0, 0, 0});
    xcb_flush(c);
}

void markAsNotification(xcb_window_t window) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == XCB_NONE) return;
    // Replaces whatever type list the window had with this single type.
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_NOTIFICATION");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    xcb_flush(c);
}

// Asks the server rather than Qt. The root point is translated into window coordinates and must
// land in 0..width-1 and 0..height-1. For example, a window 200 wide at root x 100 contains x 150
// (dst_x 50) but not x 300 (dst_x 200).
bool contains(xcb_window_t window, int x, int y) {
    xcb_connection_t* c = qtConnection();
    if (!c || window == XCB_NONE) return false;
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) return false;
    const XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, geometry->root, window, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y)),
        nullptr));
    return at && at->dst_x >= 0 && at->dst_y >= 0 && at->dst_x < geometry->width && at->dst_y < geometry->height;
}

void flush() {
    if (xcb_connection_t* c = qtConnection()) xcb_flush(c);
}

} // namespace mulvo::FloatingWindow
