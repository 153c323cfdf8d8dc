#pragma once
#include <xcb/xcb.h>

namespace mulvo {

class XcbConnection;

// What a floating panel asks of the window manager and the compositor, beyond
// what Qt's window flags say. Requests on Qt's windows go over Qt's own
// connection, so they reach the server in order with Qt's.
namespace FloatingWindow {

// Qt's connection to the X server; null on another platform.
xcb_connection_t* qtConnection();

// Whether a compositing manager runs on the connection's screen (it owns
// _NET_WM_CM_S<screen>): only then do translucent windows and window opacity
// show as such.
bool composited(XcbConnection& x);

// Puts one of Qt's windows, before it is mapped, on every workspace
// (_NET_WM_DESKTOP 0xFFFFFFFF), so the window manager shows it wherever the
// user is.
void showOnAllWorkspaces(xcb_window_t window);

// Names one of Qt's windows, before it is mapped, a notification
// (_NET_WM_WINDOW_TYPE_NOTIFICATION): Qt's flags have no such type, and Qt
// keeps the types it finds on the window.
void markAsNotification(xcb_window_t window);

// Whether the point (x, y) of the root window falls in one of Qt's windows,
// as the server has it now: Qt's own idea of a top-level window's position
// can lag behind the window manager's moves.
bool contains(xcb_window_t window, int x, int y);

// Sends what Qt's connection holds, so that a released grab is released now.
void flush();

} // namespace FloatingWindow
} // namespace mulvo
