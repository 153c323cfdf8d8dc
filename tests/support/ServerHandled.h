#pragma once
#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include "support/DesktopSupport.h"

namespace mulvo::test {

// Turns the event loop until this program has handled every event the X
// server sent it before the call, and whatever that handling queued: how a
// test sees that an input it gave (through xdotool, which ends only after a
// round trip) caused nothing. A property change of a window of this program's
// own comes back on Qt's connection after every earlier event; the server
// flushed the events of the program's other connections no later, so the
// next turns of the loop read them through their socket notifiers and run
// the timers and queued calls their handlers started.
inline bool handledServerEvents() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return false;

    class Marker final : public QAbstractNativeEventFilter {
    public:
        explicit Marker(xcb_window_t window) : window_(window) {
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
        ~Marker() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
        Marker(const Marker&) = delete;
        Marker& operator=(const Marker&) = delete;
        bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            if (kind == "xcb_generic_event_t" && (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == window_)
                back = true;
            return false;
        }
        bool back = false;

    private:
        xcb_window_t window_;
    };

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1,
                      1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    Marker marker(window);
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

} // namespace mulvo::test
