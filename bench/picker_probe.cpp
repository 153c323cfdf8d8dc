// The picker on the global shortcut: from the XTest press of V (Ctrl and Alt
// already down) in the probe's own focused window to the picker mapped and
// painted (XDamage on its window), then Escape; the first opening and the
// median and p90 of the warm ones. The baseline, in the same run: a plain Qt
// window in a process of its own (panel_baseline), shown on its passive grab of
// Ctrl+Alt+B and hidden on Escape. Run by picker_latency.sh on a desktop of its
// own with picker_host and panel_baseline up:
//   picker_probe [warm openings]
#include <cstdlib>

#include "panel_timing.h"

namespace {

constexpr xcb_keycode_t alt = 64;
constexpr xcb_keycode_t keyB = 56;

} // namespace

int main(int argc, char** argv) {
    const int warm = argc > 1 ? std::atoi(argv[1]) : 50;
    const probe::Window window = probe::open("picker_probe");
    if (!window.c) return 1;
    std::vector<double> baseline;
    bool baselineAhead = false, pickerAhead = false;
    baseline = probe::timePanel(window, "picker_probe", "Mulvo probe baseline", {{probe::control, alt}, keyB}, warm,
                                &baselineAhead);
    if (baseline.empty()) return 1;
    const std::vector<double> picker = probe::timePanel(window, "picker_probe", "Mulvo picker",
                                                        {{probe::control, alt}, probe::keyV}, warm, &pickerAhead);
    if (picker.empty()) return 1;
    probe::report("baseline", baseline, baselineAhead ? "painted" : "viewable");
    probe::report("picker  ", picker, pickerAhead ? "painted" : "viewable");
    xcb_disconnect(window.c);
    return 0;
}
