// The careful probe window the paste guard's benchmarks type into: a window of
// class "mulvo-guard-probe" on a connection of its own, focused, with the keys
// posted through XTest and the events awaited on it.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace probe {

// The keys of the US layout on the X server's evdev key codes.
constexpr xcb_keycode_t control = 37;
constexpr xcb_keycode_t keyV = 55;

inline void post(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Waits for an event of `type` (a key's press or release for `key`); false
// when the connection broke.
inline bool await(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t key = 0) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const auto got = static_cast<std::uint8_t>(event->response_type & 0x7f);
        const bool match =
            got == type && (key == 0 || reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == key);
        std::free(event);
        if (match) return true;
    }
    return false;
}

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// A shortcut: the modifiers held first, then the key.
struct Keys {
    std::initializer_list<xcb_keycode_t> held;
    xcb_keycode_t key;
};

// Holds the modifiers down, each once the probe has seen it, and presses the
// key: the moment the key was posted; absent when the connection broke.
inline std::optional<Clock::time_point> pressKeys(xcb_connection_t* c, Keys keys) {
    for (const xcb_keycode_t held : keys.held) {
        post(c, XCB_KEY_PRESS, held);
        xcb_flush(c);
        if (!await(c, XCB_KEY_PRESS, held)) return std::nullopt;
    }
    const auto start = Clock::now();
    post(c, XCB_KEY_PRESS, keys.key);
    xcb_flush(c);
    return start;
}

inline void releaseKeys(xcb_connection_t* c, Keys keys) {
    post(c, XCB_KEY_RELEASE, keys.key);
    for (auto held = std::rbegin(keys.held); held != std::rend(keys.held); ++held) post(c, XCB_KEY_RELEASE, *held);
    xcb_flush(c);
}

// The value at `share` (0.5 the median) of `times`.
inline double at(std::vector<double> times, double share) {
    std::sort(times.begin(), times.end());
    return times[static_cast<std::size_t>(share * double(times.size() - 1))];
}

// The probe window, mapped and focused; null `c` when there is no X server or
// the window never got the focus (said on standard error as `program`).
struct Window {
    xcb_connection_t* c = nullptr;
    const xcb_screen_t* screen = nullptr;
    xcb_window_t window = XCB_NONE;
};

inline Window open(const char* program) {
    Window probe;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "%s: no X server\n", program);
        return probe;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    probe.screen = screens.data;
    probe.window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe.window, probe.screen->root, 0, 0, 300, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, probe.screen->root_visual, XCB_CW_EVENT_MASK, &events);
    static const char wmClass[] = "mulvo-guard-probe\0mulvo-guard-probe";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, probe.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass - 1, wmClass);
    xcb_map_window(c, probe.window);
    xcb_flush(c);
    if (!await(c, XCB_FOCUS_IN)) {
        std::fprintf(stderr, "%s: the probe window got no focus\n", program);
        xcb_disconnect(c);
        return probe;
    }
    probe.c = c;
    return probe;
}

} // namespace probe
