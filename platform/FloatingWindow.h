#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace mulvo {

class XcbConnection;

// What a floating panel asks of the window manager and the compositor, beyond
// what Qt's window flags say; the X11 layer implements it. Requests on Qt's
// windows go over Qt's own connection, so they reach the server in order with
// Qt's. Windows are X window ids; off X11 every call does nothing.
namespace FloatingWindow {

// Whether a compositing manager runs on the display's screen (it owns
// _NET_WM_CM_S<screen>): only then do translucent windows and window opacity
// show as such.
bool composited();

// Puts one of Qt's windows, before it is mapped, on every workspace
// (_NET_WM_DESKTOP 0xFFFFFFFF), so the window manager shows it wherever the
// user is.
void showOnAllWorkspaces(std::uint32_t window);

// Asks the window manager, through EWMH client messages, to keep one of Qt's
// windows that it maps, or has mapped, above the others and on every
// workspace. The window manager drops both states when it lets a window go,
// and reads them again only from a window it takes in: one shown again before
// the window manager handled its hiding is taken in with the states already
// dropped, and Qt's requests alone would leave it among the ordinary windows.
void keepAboveEverywhere(std::uint32_t window);

// Names one of Qt's windows, before it is mapped, a notification
// (_NET_WM_WINDOW_TYPE_NOTIFICATION): Qt's flags have no such type, and Qt
// keeps the types it finds on the window.
void markAsNotification(std::uint32_t window);

// Whether the point (x, y) of the root window falls in one of Qt's windows,
// as the server has it now: Qt's own idea of a top-level window's position
// can lag behind the window manager's moves.
bool contains(std::uint32_t window, int x, int y);

// Sends what Qt's connection holds, so that a released grab is released now.
void flush();

} // namespace FloatingWindow

// The colour the tray host asks its icons to draw with: the foreground of
// _NET_SYSTEM_TRAY_COLORS (red, green, blue, 0-65535 each), over a connection
// of its own made at the first ask. Absent without a tray or that property.
class TrayColors {
public:
    TrayColors();
    ~TrayColors();
    std::optional<std::array<std::uint16_t, 3>> foreground();

private:
    std::unique_ptr<XcbConnection> x_;
};

} // namespace mulvo
