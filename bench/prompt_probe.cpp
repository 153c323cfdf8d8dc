// The paste guard's prompt: from the XTest press of V (Ctrl already down)
// into the probe's own focused window, which has the window class
// "mulvo-guard-probe" and is careful, to the prompt mapped and painted
// (XDamage on its window), then Escape. The first prompt makes its window, so
// it is timed to the window viewable and apart; then the median and p90 of the
// warm ones. Run by guard_latency.sh on a desktop of its own with a secret
// hushed:
//   prompt_probe [warm prompts]
#include <cstdlib>

#include "panel_timing.h"

int main(int argc, char** argv) {
    const int warm = argc > 1 ? std::atoi(argv[1]) : 50;
    const probe::Window window = probe::open("prompt_probe");
    if (!window.c) return 1;
    const std::vector<double> times =
        probe::timePanel(window, "prompt_probe", "Mulvo paste guard", {{probe::control}, probe::keyV}, warm);
    if (times.empty()) return 1;
    probe::report("prompt", times, "viewable");
    xcb_disconnect(window.c);
    return 0;
}
