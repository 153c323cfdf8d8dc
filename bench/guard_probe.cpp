// The paste guard's cost to a Ctrl+V: from the XTest press of V (Ctrl already
// down) to the key press arriving in the probe's own focused window, which
// has the window class "mulvo-guard-probe". Prints the median, p90 and p99 in
// milliseconds. Run by guard_latency.sh on a desktop of its own:
//   guard_probe <label> [presses]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The keys of the US layout on the X server's evdev key codes.
constexpr xcb_keycode_t control = 37;
constexpr xcb_keycode_t keyV = 55;

void post(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Waits for an event of `type` on the probe's window; false when the
// connection broke.
bool await(xcb_connection_t* c, std::uint8_t type, xcb_keycode_t key = 0) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const auto got = static_cast<std::uint8_t>(event->response_type & 0x7f);
        const bool match =
            got == type && (key == 0 || reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == key);
        std::free(event);
        if (match) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const char* label = argc > 1 ? argv[1] : "probe";
    const int presses = argc > 2 ? std::atoi(argv[2]) : 300;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "guard_probe: no X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 300, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, &events);
    static const char wmClass[] = "mulvo-guard-probe\0mulvo-guard-probe";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass - 1,
                        wmClass);
    xcb_map_window(c, window);
    xcb_flush(c);
    if (!await(c, XCB_FOCUS_IN)) return 1;

    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(presses));
    for (int i = 0; i < presses; ++i) {
        post(c, XCB_KEY_PRESS, control);
        xcb_flush(c);
        if (!await(c, XCB_KEY_PRESS, control)) return 1;
        const auto start = Clock::now();
        post(c, XCB_KEY_PRESS, keyV);
        xcb_flush(c);
        if (!await(c, XCB_KEY_PRESS, keyV)) return 1;
        times.push_back(Millis(Clock::now() - start).count());
        post(c, XCB_KEY_RELEASE, keyV);
        post(c, XCB_KEY_RELEASE, control);
        xcb_flush(c);
        if (!await(c, XCB_KEY_RELEASE, control)) return 1;
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) { return times[static_cast<std::size_t>(share * double(times.size() - 1))]; };
    std::printf("%-40s median %6.3f ms   p90 %6.3f ms   p99 %6.3f ms   (%zu presses)\n", label, at(0.5), at(0.9),
                at(0.99), times.size());
    xcb_disconnect(c);
    return 0;
}
