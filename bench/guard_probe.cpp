// The paste guard's cost to a Ctrl+V: from the XTest press of V (Ctrl already
// down) to the key press arriving in the probe's own focused window, which
// has the window class "mulvo-guard-probe". Prints the median, p90 and p99 in
// milliseconds. Run by guard_latency.sh on a desktop of its own:
//   guard_probe <label> [presses]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "probe_window.h"

namespace {

using namespace probe;

} // namespace

int main(int argc, char** argv) {
    const char* label = argc > 1 ? argv[1] : "probe";
    const int presses = argc > 2 ? std::atoi(argv[2]) : 300;
    const Window probe = open("guard_probe");
    xcb_connection_t* c = probe.c;
    if (!c) return 1;

    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(presses));
    for (int i = 0; i < presses; ++i) {
        const auto start = pressKeys(c, {{control}, keyV});
        if (!start || !await(c, XCB_KEY_PRESS, keyV)) return 1;
        times.push_back(Millis(Clock::now() - *start).count());
        releaseKeys(c, {{control}, keyV});
        if (!await(c, XCB_KEY_RELEASE, control)) return 1;
    }
    std::printf("%-40s median %6.3f ms   p90 %6.3f ms   p99 %6.3f ms   (%zu presses)\n", label, at(times, 0.5),
                at(times, 0.9), at(times, 0.99), times.size());
    xcb_disconnect(c);
    return 0;
}
