/*
 * Claims the CLIPBOARD selection from a second X connection and answers selection requests on a
 * background thread, so that a test can face an owner that behaves in a set way. The constructor
 * connects, makes a 1x1 input-only window, interns one atom per offered target plus TARGETS and
 * INCR, takes ownership, and only then starts serve(), which reads those atoms without a lock.
 * serve() hands each request to answer(), which counts it under mutex_ and then writes the
 * property and notify as `answers_` says. The destructor sets stop_ and joins before
 * disconnecting, so the thread never uses a closed connection.
 */
#pragma once
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>

#include <xcb/xcb.h>

#include "support/SelectionNotify.h"

namespace mulvo::test {

// Another X client, on a thread of the test, that takes the CLIPBOARD and
// answers its requests as told: properly, never, or with an INCR transfer that
// never sends a piece. Counts the requests per target.
class TestOwner {
public:
    enum class Answers { all, none, stalledIncr };

    TestOwner(Answers answers, std::map<std::string, std::string> offers)
        : answers_(answers),
          offers_(std::move(offers)) {
        connection_ = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Maps each target's atom back to its name, so that answer() can count a request and find
        // its offer by the requested atom.
        for (const auto& [name, data] : offers_) atoms_[atom(name)] = name;
        targets_ = atom("TARGETS");
        incr_ = atom("INCR");
        xcb_set_selection_owner(connection_, window_, atom("CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(connection_);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestOwner() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(connection_);
    }
    TestOwner(const TestOwner&) = delete;
    TestOwner& operator=(const TestOwner&) = delete;

    // How often `target` was asked for.
    int requests(const std::string& target) {
        const std::lock_guard lock(mutex_);
        return requests_[target];
    }

private:
    xcb_atom_t atom(const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr);
        // A failed intern gives a null reply, which becomes XCB_ATOM_NONE instead of being
        // dereferenced.
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    void serve() {
        pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (!stop_) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                // Masking with 0x7f drops the bit that marks events sent by SendEvent, so those
                // requests are answered too.
                if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
                std::free(event);
            }
            // Wakes on new data or after 20 ms, so stop_ is seen within about one 20 ms round.
            poll(&socket, 1, 20);
        }
    }

    void answer(const xcb_selection_request_event_t& request) {
        const bool listing = request.target == targets_;
        const auto offer = atoms_.find(request.target);
        {
            const std::lock_guard lock(mutex_);
            // Counted under the lock because requests() runs on the test's thread; a target not
            // offered counts as "?".
            ++requests_[listing ? "TARGETS" : offer == atoms_.end() ? "?" : offer->second];
        }
        // With none, the request is counted but no property is written and no SelectionNotify is
        // sent.
        if (answers_ == Answers::none) return;
        xcb_selection_notify_event_t notify = selectionNotify(request, request.property);
        if (listing) {
            std::vector<xcb_atom_t> list{targets_};
            for (const auto& [known, name] : atoms_) list.push_back(known);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM,
                                32, static_cast<std::uint32_t>(list.size()), list.data());
        } else if (offer == atoms_.end()) {
            // A target not offered is refused by reporting property None in the notify.
            notify.property = XCB_NONE;
        } else if (answers_ == Answers::stalledIncr) {
            // Announces an INCR transfer of 1 << 20 = 1048576 bytes, but no pieces ever follow.
            const std::uint32_t size = 1 << 20;
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, incr_, 32, 1,
                                &size);
        } else {
            const std::string& data = offers_[offer->second];
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target,
                                8, static_cast<std::uint32_t>(data.size()), data.data());
        }
        // Sent with propagate off and an empty event mask, so the notify goes to the requestor
        // window itself.
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
    }

    Answers answers_;
    std::map<std::string, std::string> offers_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    std::map<xcb_atom_t, std::string> atoms_;
    std::mutex mutex_;
    std::map<std::string, int> requests_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace mulvo::test
