// The clipboard seen from outside, on an xcb connection of its own: the probe
// of watcher_latency.sh, link_latency.sh and app_startup.sh.
//   clip_probe hush COPIES [FIRST]
//       Copies a fresh fake key COPIES times, 150 ms apart (numbered from
//       FIRST, 1 when not given, so that runs can copy different keys). For each: the X
//       server's time from the copy's owner change (XFixes) to the next owner
//       change by another client whose TARGETS offer the concealed marker;
//       beside it the same span on the probe's clock (finer than the
//       server's milliseconds). Prints min, median, p90 and max of both.
//   clip_probe husher
//       The reference: hushes every copy of another client at once (reads
//       TARGETS and the text, takes the clipboard with the marker), until killed.
//   clip_probe read
//       Reads the clipboard's text once: prints "read NS US", the wall-clock
//       time of the request (ns since the epoch) and its round trip in µs.
//   clip_probe launch CLASS [--hush] -- PROGRAM [ARGUMENTS...]
//       Starts PROGRAM and prints "icon MS", exec to a window of class CLASS
//       embedded in the tray and viewable; with --hush also "hushed MS", exec
//       to the first copy hushed, copying a fresh key every 20 ms meanwhile.
//       Ends PROGRAM with SIGTERM.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "tests/support/SelectionNotify.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

constexpr std::string_view concealed = "org.nspasteboard.ConcealedType";

// A line holding a fake token, different for each number; built at run time
// so that no key sits in the sources.
std::string keyLine(int n) {
    std::string token = "gh";
    token += "p_";
    std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(n);
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 36; ++i) {
        state = state * 1664525u + 1013904223u;
        token += alphabet[(state >> 16) % alphabet.size()];
    }
    return "export GITHUB_TOKEN=" + token + " #" + std::to_string(n) + "\n";
}

// An owner change of the clipboard as XFixes told it.
struct OwnerChange {
    xcb_window_t owner;
    xcb_timestamp_t serverTime;
    Clock::time_point seen;
};

class Probe {
public:
    Probe() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) return;
        xfixesEvent_ = xfixes->first_event;
        std::free(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        utf8_ = atom("UTF8_STRING");
        plain_ = atom("text/plain;charset=utf-8");
        marker_ = atom(concealed);
        property_ = atom("MULVO_CLIP_PROBE");
        window_ = xcb_generate_id(c_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        static const char wmClass[] = "clip_probe\0clip_probe";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass - 1, wmClass);
        const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_xfixes_select_selection_input(c_, window_, clipboard_, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        ok_ = true;
    }
    ~Probe() { xcb_disconnect(c_); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool ok() const { return ok_ && !xcb_connection_has_error(c_); }
    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_window_t window() const { return window_; }

    xcb_atom_t atom(std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    }

    // Takes the clipboard with `text`, and the concealed marker when `marker`.
    void own(std::string text, bool marker = false) {
        text_ = std::move(text);
        marked_ = marker;
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    // The owner changes told since the last call, oldest first.
    std::deque<OwnerChange> takeChanges() { return std::exchange(changes_, {}); }

    // Handles the events that came, waiting for one at most `wait`; false
    // when the connection broke.
    bool turn(std::chrono::milliseconds wait) {
        xcb_flush(c_);
        xcb_generic_event_t* event = xcb_poll_for_event(c_);
        if (!event) {
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(wait.count()));
            event = xcb_poll_for_event(c_);
        }
        for (; event; event = xcb_poll_for_event(c_)) {
            dispatch(*event);
            std::free(event);
        }
        xcb_flush(c_);
        return !xcb_connection_has_error(c_);
    }

    // The data of `target` from the clipboard's owner, serving every other
    // event meanwhile; absent when refused or not answered within 2 s.
    std::optional<std::string> convert(xcb_atom_t target) {
        converted_.reset();
        converting_ = true;
        xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(2);
        while (converting_ && Clock::now() < limit)
            if (!turn(std::chrono::milliseconds(5))) break;
        converting_ = false;
        return converted_;
    }
    xcb_atom_t utf8() const { return utf8_; }
    xcb_atom_t targets() const { return targets_; }

    // Whether the clipboard's owner now offers the concealed marker.
    bool offersMarker() {
        const std::optional<std::string> list = convert(targets_);
        if (!list) return false;
        for (std::size_t at = 0; at + 4 <= list->size(); at += 4) {
            xcb_atom_t one = 0;
            std::memcpy(&one, list->data() + at, 4);
            if (one == marker_) return true;
        }
        return false;
    }

    // Runs `also` on every other event.
    void onEvent(std::function<void(const xcb_generic_event_t&)> also) { also_ = std::move(also); }

private:
    void dispatch(const xcb_generic_event_t& event) {
        const auto type = static_cast<std::uint8_t>(event.response_type & 0x7f);
        if (xfixesEvent_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
            changes_.push_back({notify.owner, notify.timestamp, Clock::now()});
        } else if (type == XCB_SELECTION_REQUEST) {
            serve(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (converting_ && notify.requestor == window_) {
                converting_ = false;
                if (notify.property != XCB_ATOM_NONE) converted_ = readProperty();
            }
        } else if (also_) {
            also_(event);
        }
    }

    std::string readProperty() {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        std::string data;
        if (reply) {
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
            data.assign(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return data;
    }

    void serve(const xcb_selection_request_event_t& request) {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == targets_) {
            std::vector<xcb_atom_t> offered{targets_, utf8_, plain_};
            if (marked_) offered.push_back(marker_);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(offered.size()), offered.data());
        } else if (request.target == utf8_ || request.target == plain_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                static_cast<std::uint32_t>(text_.size()), text_.data());
        } else if (marked_ && request.target == marker_) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8, 0, "");
        } else {
            property = XCB_ATOM_NONE;
        }
        const xcb_selection_notify_event_t notify = mulvo::test::selectionNotify(request, property);
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    }

    xcb_connection_t* c_;
    bool ok_ = false;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    std::uint8_t xfixesEvent_ = 0;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE, plain_ = XCB_ATOM_NONE,
               marker_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE;
    std::string text_;
    bool marked_ = false;
    std::deque<OwnerChange> changes_;
    bool converting_ = false;
    std::optional<std::string> converted_;
    std::function<void(const xcb_generic_event_t&)> also_;
};

double at(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * double(values.size() - 1) + 0.5)];
}

void summary(const char* what, const std::vector<double>& values) {
    std::printf("%s: min %.2f, median %.2f, p90 %.2f, max %.2f ms over %zu\n", what, at(values, 0), at(values, 0.5),
                at(values, 0.9), at(values, 1), values.size());
}

int hush(Probe& probe, int copies, int first) {
    std::vector<double> server, client;
    for (int i = first; i < first + copies; ++i) {
        probe.takeChanges();
        probe.own(keyLine(i));
        std::optional<OwnerChange> copied;
        std::optional<OwnerChange> hushed;
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(5);
        // One change at a time: a quick hush may come in the copy's own batch.
        while (!hushed && Clock::now() < limit) {
            if (!probe.turn(std::chrono::milliseconds(5))) return 1;
            for (const OwnerChange& change : probe.takeChanges()) {
                if (!copied) {
                    if (change.owner == probe.window()) copied = change;
                } else if (change.owner != probe.window() && change.owner != XCB_NONE && probe.offersMarker()) {
                    hushed = change;
                    break;
                }
            }
        }
        if (!hushed) {
            std::fprintf(stderr, "clip_probe: copy %d was not hushed within 5 s\n", i);
            return 1;
        }
        server.push_back(double(static_cast<std::uint32_t>(hushed->serverTime - copied->serverTime)));
        client.push_back(Millis(hushed->seen - copied->seen).count());
        // Apart by more than the watcher's flood gap: each copy is a lone one.
        const Clock::time_point next = Clock::now() + std::chrono::milliseconds(150);
        while (Clock::now() < next) probe.turn(std::chrono::milliseconds(10));
    }
    summary("copy to hushed, server time", server);
    summary("copy to hushed, probe clock", client);
    return 0;
}

int husher(Probe& probe) {
    std::puts("ready");
    std::fflush(stdout);
    while (probe.turn(std::chrono::milliseconds(1000))) {
        for (const OwnerChange& change : probe.takeChanges()) {
            if (change.owner == probe.window() || change.owner == XCB_NONE) continue;
            if (!probe.convert(probe.targets())) continue;
            if (std::optional<std::string> text = probe.convert(probe.utf8())) probe.own(*text, true);
        }
    }
    return 0;
}

int readOnce(Probe& probe) {
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const Clock::time_point start = Clock::now();
    if (!probe.convert(probe.utf8())) {
        std::fputs("clip_probe: the clipboard gave no text\n", stderr);
        return 1;
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::printf("read %lld %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()),
                static_cast<long long>(took));
    return 0;
}

// Whether `window` is a tray icon of `wanted`'s class, embedded and viewable.
bool embeddedIcon(Probe& probe, xcb_window_t window, std::string_view wanted, xcb_atom_t xembedInfo) {
    xcb_connection_t* c = probe.connection();
    const auto classCookie = xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    const auto infoCookie = xcb_get_property(c, 0, window, xembedInfo, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    const auto treeCookie = xcb_query_tree(c, window);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    xcb_get_property_reply_t* wmClass = xcb_get_property_reply(c, classCookie, nullptr);
    xcb_get_property_reply_t* info = xcb_get_property_reply(c, infoCookie, nullptr);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, treeCookie, nullptr);
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
    bool classMatches = false;
    if (wmClass) {
        const std::string names(static_cast<const char*>(xcb_get_property_value(wmClass)),
                                static_cast<std::size_t>(xcb_get_property_value_length(wmClass)));
        for (std::size_t from = 0; from < names.size();) {
            const std::size_t end = std::min(names.find('\0', from), names.size());
            if (std::string_view(names).substr(from, end - from) == wanted) classMatches = true;
            from = end + 1;
        }
    }
    const bool embedded = info && xcb_get_property_value_length(info) > 0 && tree && tree->parent != probe.root() &&
                          attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(wmClass);
    std::free(info);
    std::free(tree);
    std::free(attributes);
    return classMatches && embedded;
}

int launch(Probe& probe, std::string_view wanted, bool withHush, char** program) {
    xcb_connection_t* c = probe.connection();
    const xcb_atom_t xembedInfo = probe.atom("_XEMBED_INFO");
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, probe.root(), XCB_CW_EVENT_MASK, &rootEvents);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Windows of the program that may become its tray icon.
    std::vector<xcb_window_t> windows;
    probe.onEvent([&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_CREATE_NOTIFY) return;
        const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        windows.push_back(created.window);
    });

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program[0], program);
        _exit(127);
    }
    if (child < 0) return 1;
    std::optional<double> icon, hushed;
    Clock::time_point nextCopy = start;
    int copies = 0;
    const Clock::time_point limit = start + std::chrono::seconds(30);
    while ((!icon || (withHush && !hushed)) && Clock::now() < limit) {
        if (!probe.turn(std::chrono::milliseconds(2))) break;
        if (!icon) {
            for (const xcb_window_t window : windows) {
                if (embeddedIcon(probe, window, wanted, xembedInfo)) {
                    icon = Millis(Clock::now() - start).count();
                    break;
                }
            }
        }
        if (!withHush || hushed) continue;
        for (const OwnerChange& change : probe.takeChanges()) {
            if (change.owner == probe.window() || change.owner == XCB_NONE || !probe.offersMarker()) continue;
            hushed = Millis(change.seen - start).count();
            break;
        }
        if (!hushed && Clock::now() >= nextCopy) {
            probe.own(keyLine(++copies));
            nextCopy = Clock::now() + std::chrono::milliseconds(20);
        }
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (!icon) {
        std::fputs("clip_probe: no tray icon within 30 s\n", stderr);
        return 1;
    }
    std::printf("icon %.1f\n", *icon);
    if (withHush) {
        if (!hushed) {
            std::fputs("clip_probe: no copy hushed within 30 s\n", stderr);
            return 1;
        }
        std::printf("hushed %.1f\n", *hushed);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    Probe probe;
    if (!probe.ok()) {
        std::fputs("clip_probe: no X server with XFIXES\n", stderr);
        return 1;
    }
    if (mode == "hush" && argc > 2) return hush(probe, std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 1);
    if (mode == "husher") return husher(probe);
    if (mode == "read") return readOnce(probe);
    if (mode == "launch" && argc > 3) {
        const std::string_view wanted = argv[2];
        int next = 3;
        const bool withHush = std::string_view(argv[next]) == "--hush";
        if (withHush) ++next;
        if (next < argc && std::string_view(argv[next]) == "--") ++next;
        if (next < argc) return launch(probe, wanted, withHush, argv + next);
    }
    std::fputs(
        "usage: clip_probe hush COPIES [FIRST] | husher | read | launch CLASS [--hush] -- PROGRAM [ARGUMENTS...]\n",
        stderr);
    return 2;
}
