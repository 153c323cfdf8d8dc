/*
 * Carries out a selection conversion with our window as requestor. start() clears one of several
 * rotating properties and sends ConvertSelection. handle() passes the matching SelectionNotify and
 * PropertyNotify events to take(), which reads the property and either ends the transfer or, for
 * INCR, enters the pieces state. In that state each new value is appended until an empty piece
 * arrives. Every ending with a result goes through finish(), which runs done once; abandon() ends
 * without calling it. wait() renews the step deadline after each answer, capped by end_.
 */
#include "platform/linux/x11/SelectionTransfer.h"

#include <algorithm>

namespace mulvo {

SelectionTransfer::SelectionTransfer(XcbConnection& x, xcb_window_t window, xcb_atom_t selection)
    : x_(x),
      window_(window),
      selection_(selection),
      incr_(x.atom("INCR")) {
    // One atom for each property name, MULVO_SELECTION_0 to MULVO_SELECTION_3.
    for (std::size_t i = 0; i < properties_.size(); ++i)
        properties_[i] = x_.atom("MULVO_SELECTION_" + std::to_string(i));
}

void SelectionTransfer::start(xcb_atom_t target, xcb_timestamp_t time, std::size_t limit, Done done) {
    abandon();
    target_ = target;
    // Rotates through the four properties, so the fifth transfer reuses the first one's property.
    property_ = properties_[nextProperty_++ % properties_.size()];
    limit_ = limit;
    data_ = {};
    done_ = std::move(done);
    state_ = State::asked;
    const auto now = Clock::now();
    end_ = now + transferLimit;
    wait(now);
    // Clearing the property before the request keeps a value left from an earlier transfer from
    // being read as this owner's answer.
    xcb_delete_property(x_.get(), window_, property_);
    xcb_convert_selection(x_.get(), window_, selection_, target, property_, time);
    xcb_flush(x_.get());
}

void SelectionTransfer::abandon() {
    if (state_ == State::idle) return;
    state_ = State::idle;
    done_ = nullptr;
    data_ = {};
    xcb_delete_property(x_.get(), window_, property_);
    xcb_flush(x_.get());
}

void SelectionTransfer::wait(Clock::time_point now) { deadline_ = std::min(now + stepLimit, end_); }

bool SelectionTransfer::handle(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client; masking it lets a SelectionNotify sent by
    // the owner match.
    switch (event.response_type & 0x7f) {
    case XCB_SELECTION_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        // Only the answer to this very request counts; any other notify is left for other
        // handlers.
        if (state_ != State::asked || notify.requestor != window_ || notify.selection != selection_ ||
            notify.target != target_ || (notify.property != property_ && notify.property != XCB_NONE))
            return false;
        if (notify.property == XCB_NONE)
            finish(std::nullopt); // refused
        else
            take();
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // Only new values count: our own deletions of the property also raise PropertyNotify, in
        // the deleted state.
        if (state_ != State::pieces || notify.window != window_ || notify.atom != property_ ||
            notify.state != XCB_PROPERTY_NEW_VALUE)
            return false;
        take();
        return true;
    }
    default: return false;
    }
}

void SelectionTransfer::take() {
    // One unit more than the room left: data beyond it shows as bytes_after.
    const std::size_t room = limit_ - std::min(limit_, data_.bytes.size());
    // Length is in 4-byte units. With a limit of 100 and 96 bytes held, room is 4 and 2 units are
    // asked, so up to 8 bytes come back and anything past 4 exceeds the limit.
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(room / 4 + 1, UINT32_MAX / 4));
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x_.get(), xcb_get_property(x_.get(), 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, length), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        // Gone before we read it; a piece may still follow.
        if (state_ == State::asked) finish(std::nullopt);
        return;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const auto size = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    // Exceeding the limit, in one answer or summed over pieces, fails the whole transfer rather
    // than keeping a cut-off copy.
    if (reply->bytes_after > 0 || data_.bytes.size() + size > limit_) {
        // The property is only deleted once read whole.
        xcb_delete_property(x_.get(), window_, property_);
        xcb_flush(x_.get());
        finish(std::nullopt);
        return;
    }
    // The INCR value is only a size estimate and is not kept.
    if (state_ == State::asked && reply->type == incr_) {
        // The deletion of the property asks for the first piece.
        state_ = State::pieces;
        wait(Clock::now());
        return;
    }
    if (state_ == State::asked) {
        data_.bytes.assign(bytes, size);
        // The owner's type, such as STRING or ATOM, tells the caller how to read the bytes.
        data_.type = reply->type;
        finish(std::move(data_));
        return;
    }
    if (size == 0) {
        finish(std::move(data_)); // the empty piece ends the transfer
        return;
    }
    // Each piece's type replaces the last one's; pieces are appended in arrival order.
    data_.type = reply->type;
    data_.bytes.append(bytes, size);
    // Each piece grants another stepLimit, never past end_.
    wait(Clock::now());
}

void SelectionTransfer::expire(Clock::time_point now) {
    // Fires only while a transfer runs; the property is cleared so nothing is left on our window.
    if (state_ != State::idle && now >= deadline_) {
        xcb_delete_property(x_.get(), window_, property_);
        xcb_flush(x_.get());
        finish(std::nullopt);
    }
}

void SelectionTransfer::finish(std::optional<Data> data) {
    // State and done_ are cleared before the call, so done may start a new transfer on this
    // object, as SelectionContents does.
    state_ = State::idle;
    Done done = std::move(done_);
    done_ = nullptr;
    data_ = {};
    if (done) done(std::move(data));
}

} // namespace mulvo
