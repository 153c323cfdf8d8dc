/*
 * Reports raw XInput 2 button presses seen on the root window to listeners, each with the
 * pointer's root position when it is handled. The constructor requires XInput 2.1 or later before
 * it starts reading. select() turns the raw-press mask on and off as the shared base asks, and
 * handle() turns each matching event into a Press.
 */
#include "platform/linux/x11/X11PointerWatch.h"

#include <xcb/xinput.h>

#include "platform/LogSink.h"

namespace mulvo {

X11PointerWatch::X11PointerWatch() : X11RootWatch("pointer watch") {
    if (!x_.ok()) return;
    xcb_connection_t* c = x_.get();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    // Raw events reach a root window whatever grab is active from 2.1 on.
    const XcbReply<xcb_input_xi_query_version_reply_t> version(
        extension && extension->present
            ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
            : nullptr);
    // On any failure opcode_ stays 0 and start() is never called, so every later listen() gets 0.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1)) {
        Log::appError("The X server has no XInput 2.1; clicks outside a panel go unnoticed");
        return;
    }
    opcode_ = extension->major_opcode;
    start();
}

void X11PointerWatch::select(bool on) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0U};
    xcb_input_xi_select_events(x_.get(), x_.root(), 1, &mask.head);
    xcb_flush(x_.get());
}

void X11PointerWatch::handle(const xcb_generic_event_t& event) {
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // Generic events carry their extension's opcode, and matching it against opcode_ keeps out
    // those of other extensions. Presses that arrive after the last listener left are dropped.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || generic.extension != opcode_ ||
        generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS || listeners_.empty())
        return;
    const int button = static_cast<int>(reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event).detail);
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, x_.root()), nullptr));
    // The position is where the pointer is when the query is answered. A failed query drops the
    // press.
    if (pointer) listeners_.call(Press{pointer->root_x, pointer->root_y, button});
}

} // namespace mulvo
