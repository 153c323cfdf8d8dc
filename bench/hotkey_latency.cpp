// Latency of the global shortcut: from a press posted with XTest by another
// connection to the Hotkey's action, beside the same press reaching a plain
// passive grab read with a blocking wait (the floor any X client pays).
// Run on a desktop of its own:
//   tests/session/run-desktop.sh build/bench/hotkey_latency [presses]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <xcb/xtest.h>

#include "app/Hotkey.h"
#include "platform/linux/x11/X11ShortcutGrab.h"
#include "platform/linux/x11/XcbConnection.h"
#include "platform/qt/QtScheduler.h"

namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

// The keys of the US layout on the X server's evdev key codes.
constexpr xcb_keycode_t control = 37;
constexpr xcb_keycode_t alt = 64;
constexpr xcb_keycode_t keyV = mulvo::X11ShortcutGrab::fallbackKey;
constexpr std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

void post(mulvo::XcbConnection& x, std::uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(x.get(), type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Ctrl and Alt go down first; the clock starts as V goes out.
Clock::time_point pressControlAltV(mulvo::XcbConnection& x) {
    post(x, XCB_KEY_PRESS, control);
    post(x, XCB_KEY_PRESS, alt);
    xcb_flush(x.get());
    const auto start = Clock::now();
    post(x, XCB_KEY_PRESS, keyV);
    xcb_flush(x.get());
    return start;
}

void releaseControlAltV(mulvo::XcbConnection& x) {
    for (const xcb_keycode_t key : {keyV, alt, control}) post(x, XCB_KEY_RELEASE, key);
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

void report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) { return times[static_cast<std::size_t>(share * double(times.size() - 1))]; };
    std::printf("%-28s median %7.1f us   p99 %7.1f us   (%zu presses)\n", what, at(0.5), at(0.99), times.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    mulvo::X11ShortcutGrab grab;
    mulvo::QtScheduler scheduler;
    mulvo::Hotkey hotkey(grab, scheduler);
    mulvo::XcbConnection poster;
    mulvo::XcbConnection plain;
    if (!poster.ok() || !plain.ok()) {
        std::fprintf(stderr, "hotkey_latency: no X server\n");
        return 1;
    }
    Clock::time_point arrived;
    bool ran = false;
    hotkey.action = [&] {
        arrived = Clock::now();
        ran = true;
    };

    std::vector<double> hotkeyTimes;
    std::vector<double> baselineTimes;
    for (int i = 0; i < presses; ++i) {
        // The Hotkey on the Qt event loop.
        if (!hotkey.registerShortcut(mulvo::PickerShortcut::controlOptionV)) {
            std::fprintf(stderr, "hotkey_latency: Ctrl+Alt+V is taken\n");
            return 1;
        }
        ran = false;
        auto start = pressControlAltV(poster);
        while (!ran) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        hotkeyTimes.push_back(Micros(arrived - start).count());
        releaseControlAltV(poster);
        QCoreApplication::processEvents();

        // The same press on a plain grab of this connection, read blocking.
        hotkey.registerShortcut(mulvo::PickerShortcut::shiftCommandV);
        std::free(xcb_request_check(plain.get(), xcb_grab_key_checked(plain.get(), 0, plain.root(), controlAlt, keyV,
                                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        start = pressControlAltV(poster);
        for (;;) {
            xcb_generic_event_t* event = xcb_wait_for_event(plain.get());
            if (!event) return 1;
            const bool pressed = (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
            if (pressed) break;
        }
        baselineTimes.push_back(Micros(Clock::now() - start).count());
        releaseControlAltV(poster);
        xcb_ungrab_key(plain.get(), keyV, plain.root(), controlAlt);
        std::free(xcb_get_input_focus_reply(plain.get(), xcb_get_input_focus(plain.get()), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(plain.get())) std::free(event);
    }
    report("Hotkey action", hotkeyTimes);
    report("plain grab (baseline)", baselineTimes);
    return 0;
}
