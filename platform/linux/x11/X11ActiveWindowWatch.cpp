#include "platform/linux/x11/X11ActiveWindowWatch.h"

#include <cstdlib>

#include <QSocketNotifier>

#include "platform/LogSink.h"

namespace mulvo {

X11ActiveWindowWatch::X11ActiveWindowWatch() {
    if (!x_.ok()) {
        Log::appError("The active window watch couldn't connect to the X server");
        return;
    }
    active_ = x_.atom("_NET_ACTIVE_WINDOW");
    events_ = new QSocketNotifier(xcb_get_file_descriptor(x_.get()), QSocketNotifier::Read, &context_);
    QObject::connect(events_, &QSocketNotifier::activated, &context_, [this] { pump(); });
}

X11ActiveWindowWatch::~X11ActiveWindowWatch() = default;

bool X11ActiveWindowWatch::usable() {
    if (!events_ || lost_) return false;
    if (!xcb_connection_has_error(x_.get())) return true;
    lost_ = true;
    events_->setEnabled(false);
    Log::appError("The active window watch lost its X connection");
    return false;
}

int X11ActiveWindowWatch::listen(Listener listener) {
    if (!usable()) return 0;
    if (listeners_.empty()) select(true);
    return listeners_.add(std::move(listener));
}

void X11ActiveWindowWatch::stop(int id) {
    if (listeners_.remove(id) && listeners_.empty() && usable()) select(false);
}

void X11ActiveWindowWatch::select(bool on) {
    const std::uint32_t events = on ? std::uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE) : 0U;
    xcb_change_window_attributes(x_.get(), x_.root(), XCB_CW_EVENT_MASK, &events);
    xcb_flush(x_.get());
}

void X11ActiveWindowWatch::pump() {
    if (!usable()) return;
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == active_)
            changed = true;
        std::free(event);
    }
    // Several changes read at once are told as the latest.
    if (changed && !listeners_.empty()) {
        const auto window = x_.cardinal(x_.root(), active_, XCB_ATOM_WINDOW);
        listeners_.call(window.value_or(XCB_NONE));
    }
    usable();
}

} // namespace mulvo
