#pragma once
#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include "support/DesktopSupport.h"

namespace mulvo::test {

namespace detail {

// Qt's connection to the X server; null off X11.
inline xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Notes the first event of one type about one window that reaches Qt's
// connection.
class EventMarker final : public QAbstractNativeEventFilter {
public:
    EventMarker(xcb_window_t window, std::uint8_t type) : window_(window), type_(type) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~EventMarker() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    EventMarker(const EventMarker&) = delete;
    EventMarker& operator=(const EventMarker&) = delete;
    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (kind != "xcb_generic_event_t" || (event->response_type & 0x7F) != type_) return false;
        // The window the event is about; these two are the kinds asked for.
        const xcb_window_t window = type_ == XCB_CONFIGURE_NOTIFY
                                        ? reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window
                                        : reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
        if (window == window_) back = true;
        return false;
    }
    bool back = false;

private:
    xcb_window_t window_;
    std::uint8_t type_;
};

// A window of the test's own on the root, never mapped, that tells it the
// events of `events`.
inline xcb_window_t markerWindow(xcb_connection_t* c, std::uint32_t events) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return window;
}

} // namespace detail

// Turns the event loop until this program has handled every event the X
// server sent it before the call, and whatever that handling queued: how a
// test sees that an input it gave (through xdotool, which ends only after a
// round trip) caused nothing. A property change of a window of this program's
// own comes back on Qt's connection after every earlier event; the server
// flushed the events of the program's other connections no later, so the
// next turns of the loop read them through their socket notifiers and run
// the timers and queued calls their handlers started.
inline bool handledServerEvents() {
    xcb_connection_t* c = detail::qtConnection();
    if (!c) return false;
    const xcb_window_t window = detail::markerWindow(c, XCB_EVENT_MASK_PROPERTY_CHANGE);
    detail::EventMarker marker(window, XCB_PROPERTY_NOTIFY);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    const bool back = waitUntil([&] { return marker.back; });
    xcb_destroy_window(c, window);
    xcb_flush(c);
    if (!back) return false;
    // One turn reads the other connections, one runs what their handlers
    // queued, and one what that queued in turn.
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    return true;
}

// Turns the event loop until the window manager has done what this program
// asked of it over Qt's connection before the call (maps, restacks, state
// changes): how a test sees where the window manager leaves the windows. A
// window of the test's own asks to be resized; the window manager gets that
// request after the earlier ones and, having handled them, resizes it, so the
// resize's notice comes back after their effects. Without a window manager
// the server resizes it at once.
inline bool windowManagerHandled() {
    xcb_connection_t* c = detail::qtConnection();
    if (!c) return false;
    const xcb_window_t window = detail::markerWindow(c, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    detail::EventMarker marker(window, XCB_CONFIGURE_NOTIFY);
    const std::uint32_t width = 2;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(c);
    const bool back = waitUntil([&] { return marker.back; });
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return back;
}

} // namespace mulvo::test
