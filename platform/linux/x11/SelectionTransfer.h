#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/linux/x11/XcbConnection.h"

namespace mulvo {

// Reads one target of a selection that another client owns into a property of
// our window, without ever waiting on that client: the request goes out, and
// the owner's answers come back as events passed to handle(). Large data comes
// in pieces (INCR). A transfer ends with no data when the owner refuses, falls
// silent for `stepLimit`, runs past `transferLimit` or sends more than its limit.
class SelectionTransfer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds stepLimit{2000};
    static constexpr std::chrono::milliseconds transferLimit{10000};

    struct Data {
        std::string bytes;
        xcb_atom_t type = XCB_ATOM_NONE; // the owner's type of the data
    };
    using Done = std::function<void(std::optional<Data>)>;

    SelectionTransfer(XcbConnection& x, xcb_window_t window, xcb_atom_t selection);

    // Asks for `target` of the selection as owned at `time`, reading at most
    // `limit` bytes; `done` runs from handle() or expire(), once. Any transfer
    // in progress is abandoned first.
    void start(xcb_atom_t target, xcb_timestamp_t time, std::size_t limit, Done done);
    // Drops the transfer in progress; its `done` never runs.
    void abandon();
    bool busy() const { return state_ != State::idle; }
    // Takes an event; true when it belonged to the transfer.
    bool handle(const xcb_generic_event_t& event);
    // When the owner must have answered next, while busy.
    Clock::time_point deadline() const { return deadline_; }
    // Ends the transfer without data when its deadline has passed.
    void expire(Clock::time_point now);

private:
    enum class State { idle, asked, pieces };

    // Reads the property with whatever the owner put there, deleting it.
    void take();
    void finish(std::optional<Data> data);
    void wait(Clock::time_point now);

    XcbConnection& x_;
    xcb_window_t window_;
    xcb_atom_t selection_;
    xcb_atom_t incr_;
    // Properties used in turn, so that a late answer to an abandoned transfer
    // does not land in the current one.
    std::array<xcb_atom_t, 4> properties_{};
    std::size_t nextProperty_ = 0;

    State state_ = State::idle;
    xcb_atom_t target_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    std::size_t limit_ = 0;
    Data data_;
    Done done_;
    Clock::time_point deadline_{};
    Clock::time_point end_{};
};

} // namespace mulvo
