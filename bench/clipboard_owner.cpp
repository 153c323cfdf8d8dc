// A clipboard owner for the watcher's robustness measurements (watcher_robust.sh).
// Usage:
//   clipboard_owner churn <changes per second> <seconds>   takes the clipboard over and
//                                                          over, answering with a short text
//   clipboard_owner hang                                   takes it and never answers
//   clipboard_owner incr                                   answers with an INCR transfer
//                                                          that never sends a piece
//   clipboard_owner formats <count> <bytes>                offers the text read from
//                                                          stdin and <count> other formats
//                                                          of <bytes> bytes each
//   clipboard_owner keys <milliseconds>                    copies a line with a fresh fake
//                                                          key that often until the owner
//                                                          that takes the clipboard from it
//                                                          offers the concealed marker
// Prints "owned" once it holds the clipboard; runs until killed (churn: until done;
// keys: until hushed, then prints "hushed").
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <poll.h>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "tests/support/SelectionNotify.h"

namespace {

// Set once in main before the first call to atom or answer; both of those use it.
xcb_connection_t* connection = nullptr;

// Interns `name` with a blocking round trip to the server; if no reply comes back, it returns
// XCB_ATOM_NONE.
xcb_atom_t atom(const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// One format the owner serves: the target atom and the bytes sent for it.
struct Offer {
    xcb_atom_t target;
    std::string data;
};

enum class Mode { churn, hang, incr, formats, keys };

// Replies to one selection request. The notify starts as a refusal (property None) and is only
// switched to the property when the target is TARGETS or one of the offers. In hang mode it
// returns before sending any notify, so the requestor is left waiting.
void answer(const xcb_selection_request_event_t& request, Mode mode, const std::vector<Offer>& offers) {
    if (mode == Mode::hang) return;
    // Interned on the first request, after main has connected.
    static const xcb_atom_t targets = atom("TARGETS");
    static const xcb_atom_t incr = atom("INCR");
    // When a requestor names no property, the target atom is used as the property name.
    const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    xcb_selection_notify_event_t notify = mulvo::test::selectionNotify(request, XCB_NONE);
    if (request.target == targets) {
        std::vector<xcb_atom_t> list{targets};
        for (const Offer& offer : offers) list.push_back(offer.target);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(list.size()), list.data());
        notify.property = property;
    } else {
        // Incr mode writes an INCR-typed property holding the size, then sends no pieces. TARGETS
        // is still answered in full in that mode.
        for (const Offer& offer : offers) {
            if (offer.target != request.target) continue;
            if (mode == Mode::incr) {
                const std::uint32_t size = static_cast<std::uint32_t>(offer.data.size());
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1, &size);
            } else {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, offer.target, 8,
                                    static_cast<std::uint32_t>(offer.data.size()), offer.data.data());
            }
            notify.property = property;
        }
    }
    // With an empty event mask the event is delivered to the requestor's own client. The flush is
    // needed because main may next block in poll.
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "";
    Mode mode;
    // Only churn, formats and keys check their argument count; hang and incr ignore any extra
    // arguments.
    if (name == "churn" && argc == 4)
        mode = Mode::churn;
    else if (name == "hang")
        mode = Mode::hang;
    else if (name == "incr")
        mode = Mode::incr;
    else if (name == "formats" && argc == 4)
        mode = Mode::formats;
    else if (name == "keys" && argc == 3)
        mode = Mode::keys;
    else {
        std::fprintf(stderr, "usage: clipboard_owner churn <rate> <seconds> | hang | incr | formats <count> <bytes> | "
                             "keys <milliseconds>\n");
        return 2;
    }
    int screenNumber = 0;
    // xcb_connect fills screenNumber from the display name, and the loop below steps the root
    // iterator to that screen.
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "clipboard_owner: no X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_window_t window = xcb_generate_id(connection);
    // An unmapped 1x1 input-only window whose only job is to own the clipboard and receive its
    // requests.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD");

    // Example: "formats 3 1000" replaces this text with all of stdin and adds three 1000-byte
    // filler formats, so TARGETS lists five atoms.
    std::vector<Offer> offers{{atom("UTF8_STRING"), "a plain line copied by clipboard_owner"}};
    if (mode == Mode::formats) {
        offers[0].data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        const long count = std::atol(argv[2]);
        const std::string filler(static_cast<std::size_t>(std::atol(argv[3])), 'x');
        for (long i = 0; i < count; ++i) offers.push_back({atom("application/x-bench-" + std::to_string(i)), filler});
    }

    // "owned" is printed once the request is flushed, not once the server has confirmed it.
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(connection);
    std::printf("owned\n");
    std::fflush(stdout);

    using Clock = std::chrono::steady_clock;
    // Example: "keys 250" gives rate 4, so the interval is 0.25 s. Hang, incr and formats keep
    // rate 0, which gives a 1 s interval that goes unused because their wait stays -1.
    double rate = mode == Mode::churn ? std::atof(argv[2]) : 0;
    if (mode == Mode::keys) rate = 1000.0 / std::atof(argv[2]);
    // keys: a fresh line at every copy; while the clipboard is another's, its
    // offer is read before the next copy.
    const xcb_atom_t targets = atom("TARGETS"), concealed = atom("org.nspasteboard.ConcealedType");
    const xcb_atom_t offered = atom("MULVO_BENCH_OFFER");
    long copies = 0;
    bool asking = false;
    // The trailing digit and the copy count make each copy's text differ from the one before it.
    const auto freshKey = [&] {
        offers[0].data = "export GITHUB_TOKEN=gh"
                         "p_Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p" +
                         std::to_string(copies % 10) + " #" + std::to_string(copies);
        ++copies;
    };
    // Requests are only answered inside the loop, so the first text served in keys mode is already
    // a fresh key, even though ownership was taken earlier.
    if (mode == Mode::keys) freshKey();
    // End only matters for churn; every other mode gets a zero-length span here and never checks
    // it.
    const auto end = Clock::now() + std::chrono::duration<double>(mode == Mode::churn ? std::atof(argv[3]) : 0);
    const auto interval = std::chrono::duration<double>(rate > 0 ? 1.0 / rate : 1.0);
    auto next = Clock::now() + std::chrono::duration_cast<Clock::duration>(interval);
    pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        // Drains every queued event before deciding how long to poll.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<xcb_selection_request_event_t*>(event), mode, offers);
            // SelectionClear means another client took the clipboard. The probe asks that client
            // for its TARGETS, and setting `asking` holds back the next copy until the answer
            // comes.
            if (mode == Mode::keys && type == XCB_SELECTION_CLEAR) {
                xcb_convert_selection(connection, window, clipboard, targets, offered, XCB_CURRENT_TIME);
                xcb_flush(connection);
                asking = true;
            }
            // A refused conversion (property None) reads nothing, counts as not hushed, and lets
            // copying resume.
            if (mode == Mode::keys && type == XCB_SELECTION_NOTIFY) {
                asking = false;
                const auto& notify = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
                xcb_get_property_reply_t* reply =
                    notify.property == XCB_NONE
                        ? nullptr
                        : xcb_get_property_reply(
                              connection, xcb_get_property(connection, 1, window, offered, XCB_ATOM_ATOM, 0, 1024),
                              nullptr);
                // The value length is in bytes, so dividing by 4 gives the number of 32-bit atoms.
                // If the stored type is not ATOM, the value comes back empty.
                const auto* atoms = reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
                const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
                const bool hushed = atoms && std::find(atoms, atoms + count, concealed) != atoms + count;
                std::free(reply);
                if (hushed) {
                    std::printf("hushed\n");
                    std::fflush(stdout);
                    std::free(event);
                    xcb_disconnect(connection);
                    return 0;
                }
            }
            std::free(event);
        }
        // Any connection error ends the run with status 1.
        if (xcb_connection_has_error(connection)) return 1;
        // -1 makes poll block until the server sends something. This happens in hang, incr and
        // formats modes, and in keys mode while a TARGETS answer is pending.
        int wait = -1;
        if (mode == Mode::churn || (mode == Mode::keys && !asking)) {
            const auto now = Clock::now();
            // Churn leaves the loop here, so it disconnects and exits with 0.
            if (mode == Mode::churn && now >= end) break;
            if (now >= next) {
                if (mode == Mode::keys) freshKey();
                xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
                xcb_flush(connection);
                // keys: the next copy counts from this one, not from a missed turn.
                next = (mode == Mode::keys ? now : next) + std::chrono::duration_cast<Clock::duration>(interval);
                // Goes back to drain events, including requests for the copy just made, before any
                // wait.
                continue;
            }
            // The wait is truncated to whole milliseconds and can be 0, which makes poll return at
            // once until `next` is reached.
            wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count());
        }
        poll(&socket, 1, wait);
    }
    xcb_disconnect(connection);
    return 0;
}
