/*
 * Reports the active window from the root's _NET_ACTIVE_WINDOW. The constructor resolves the atom
 * and calls start() only on a working connection, select() sets or clears the root's
 * property-change mask, and handle() reads the property anew at each change of it.
 */
#include "platform/linux/x11/X11ActiveWindowWatch.h"

namespace mulvo {

X11ActiveWindowWatch::X11ActiveWindowWatch() : X11RootWatch("active window watch") {
    if (!x_.ok()) return;
    active_ = x_.atom("_NET_ACTIVE_WINDOW");
    start();
}

void X11ActiveWindowWatch::select(bool on) {
    const std::uint32_t events = on ? std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE) : 0U;
    xcb_change_window_attributes(x_.get(), x_.root(), XCB_CW_EVENT_MASK, &events);
    xcb_flush(x_.get());
}

void X11ActiveWindowWatch::handle(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY || listeners_.empty() ||
        reinterpret_cast<const xcb_property_notify_event_t&>(event).atom != active_)
        return;
    const auto window = x_.cardinal(x_.root(), active_, XCB_ATOM_WINDOW);
    // A missing or unreadable property is reported as XCB_NONE rather than dropped.
    listeners_.call(window.value_or(XCB_NONE));
}

} // namespace mulvo
