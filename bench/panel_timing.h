// From an XTest key press to a floating panel of the program mapped and
// painted (XDamage on its window), then Escape: the first opening, timed to
// the window viewable since it makes the window, and warm ones, timed to the
// first damage after each press. Shared by the probes of the paste guard's
// prompt and of the picker.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <xcb/damage.h>

#include "probe_window.h"

namespace probe {

constexpr xcb_keycode_t escape = 9;

template <class T>
struct Reply {
    T* p;
    explicit Reply(T* reply) : p(reply) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
};

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply.p ? reply.p->atom : XCB_NONE;
}

inline bool viewable(xcb_connection_t* c, xcb_window_t window) {
    const Reply attributes(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes.p && attributes.p->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window titled `title`, viewable unless `hidden` too, among the root's
// children and theirs (a window manager's frames); XCB_NONE when there is none.
inline xcb_window_t findTitled(xcb_connection_t* c, xcb_window_t root, const std::string& title, xcb_atom_t netName,
                               xcb_atom_t utf8, int depth = 0, bool hidden = false) {
    const Reply tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree.p) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.p);
    for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
        const Reply name(xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], netName, utf8, 0, 64), nullptr));
        if (name.p &&
            std::string(static_cast<const char*>(xcb_get_property_value(name.p)),
                        static_cast<std::size_t>(xcb_get_property_value_length(name.p))) == title &&
            (hidden || viewable(c, children[i])))
            return children[i];
        if (depth < 1)
            if (const xcb_window_t found = findTitled(c, children[i], title, netName, utf8, depth + 1, hidden))
                return found;
    }
    return XCB_NONE;
}

// Waits for an event of `type` until `deadline`, polled finely enough for the timing.
inline bool awaitFor(xcb_connection_t* c, std::uint8_t type, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool match = static_cast<std::uint8_t>(event->response_type & 0x7f) == type;
            std::free(event);
            if (match) return true;
        }
        if (xcb_connection_has_error(c)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Opens the panel titled `title` 1 + `warm` times from the probe's focused
// window, Escape between; the times in milliseconds, the first opening first.
// A panel whose window is made ahead, hidden, has its first opening timed to
// its first damage, as the warm ones are, and `aheadOfTime` set.
// Empty, said on standard error as `program`, when a panel did not come or go.
inline std::vector<double> timePanel(const Window& probe, const char* program, const std::string& title, Keys keys,
                                     int warm, bool* aheadOfTime = nullptr) {
    xcb_connection_t* c = probe.c;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "%s: the server has no DAMAGE\n", program);
        return {};
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    const xcb_damage_damage_t watch = xcb_generate_id(c);
    xcb_window_t panel = findTitled(c, probe.screen->root, title, netName, utf8, 0, true);
    if (aheadOfTime) *aheadOfTime = panel != XCB_NONE;
    if (panel != XCB_NONE) {
        xcb_damage_create(c, watch, panel, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_damage_subtract(c, watch, XCB_NONE, XCB_NONE);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    }
    std::vector<double> times;
    for (int i = 0; i <= warm; ++i) {
        const auto pressed = pressKeys(c, keys);
        if (!pressed) return {};
        const Clock::time_point start = *pressed;
        if (panel == XCB_NONE) {
            // Made by this first opening: found once viewable.
            const auto limit = start + std::chrono::seconds(5);
            while ((panel = findTitled(c, probe.screen->root, title, netName, utf8)) == XCB_NONE &&
                   Clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            if (panel == XCB_NONE) {
                std::fprintf(stderr, "%s: no %s came\n", program, title.c_str());
                return {};
            }
            times.push_back(Millis(Clock::now() - start).count());
            xcb_damage_create(c, watch, panel, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        } else {
            // Painted: the first damage since it was last hidden.
            const std::uint8_t notify = damage->first_event + XCB_DAMAGE_NOTIFY;
            xcb_flush(c);
            if (!awaitFor(c, notify, start + std::chrono::seconds(5))) {
                std::fprintf(stderr, "%s: %s was not painted\n", program, title.c_str());
                return {};
            }
            times.push_back(Millis(Clock::now() - start).count());
        }
        releaseKeys(c, keys);
        // Escape once the panel has the keys, which may take a few tries.
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (viewable(c, panel) && Clock::now() < limit) {
            post(c, XCB_KEY_PRESS, escape);
            post(c, XCB_KEY_RELEASE, escape);
            xcb_flush(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (viewable(c, panel)) {
            std::fprintf(stderr, "%s: Escape left %s up\n", program, title.c_str());
            return {};
        }
        // The damage so far forgotten.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        xcb_damage_subtract(c, watch, XCB_NONE, XCB_NONE);
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    }
    xcb_damage_destroy(c, watch);
    xcb_flush(c);
    return times;
}

// One line: the first opening and the median and p90 of the warm ones.
inline void report(const char* what, const std::vector<double>& times, const char* firstUntil) {
    const std::vector<double> warmTimes(times.begin() + 1, times.end());
    std::printf("%s: first %.1f ms (to %s)   warm median %.1f ms   p90 %.1f ms   (%zu warm)\n", what, times[0],
                firstUntil, at(warmTimes, 0.5), at(warmTimes, 0.9), warmTimes.size());
}

} // namespace probe
