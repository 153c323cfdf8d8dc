/*
 * Reads root-window events on a connection of its own. start() ties the connection's socket to the
 * event loop, and pump() drains events into handle(). usable() turns a broken connection off and
 * logs it once. selected() and dropPending() use a round trip to order a selection against events
 * already sent.
 */
#include "platform/linux/x11/X11RootWatch.h"

#include <cstdlib>

#include <QSocketNotifier>

#include "platform/LogSink.h"

namespace mulvo {

X11RootEvents::X11RootEvents(std::string what) : what_(std::move(what)) {
    if (!x_.ok()) Log::appError("The " + what_ + " couldn't connect to the X server");
}

X11RootEvents::~X11RootEvents() = default;

void X11RootEvents::start() {
    events_ = new QSocketNotifier(xcb_get_file_descriptor(x_.get()), QSocketNotifier::Read, &context_);
    QObject::connect(events_, &QSocketNotifier::activated, &context_, [this] { pump(); });
}

bool X11RootEvents::usable() {
    // A null events_ means start() never ran; lost_ keeps the error from being logged twice.
    if (!events_ || lost_) return false;
    if (!xcb_connection_has_error(x_.get())) return true;
    lost_ = true;
    events_->setEnabled(false);
    Log::appError("The " + what_ + " lost its X connection");
    return false;
}

void X11RootEvents::selected() {
    xcb_connection_t* c = x_.get();
    // The server answers this request only after it has processed every earlier one, including the
    // select.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Events that came before the reply wait in xcb's queue, which the socket
    // notifier cannot tell of.
    QMetaObject::invokeMethod(
        &context_, [this] { pump(); }, Qt::QueuedConnection);
}

void X11RootEvents::dropPending() {
    xcb_connection_t* c = x_.get();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) std::free(event);
}

void X11RootEvents::pump() {
    if (!usable()) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
        handle(*event);
        std::free(event);
    }
    // Checked again because xcb_poll_for_event returns null both when the queue is empty and when
    // the connection broke.
    usable();
}

} // namespace mulvo
