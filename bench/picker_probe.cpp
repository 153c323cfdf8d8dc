// The picker on the global shortcut: from the XTest press of V (Ctrl and Alt
// already down) in the probe's own focused window to the picker mapped and
// painted (XDamage on its window), then Escape; the first opening and the
// median and p90 of the warm ones. The baseline, in the same run: a window of
// the probe's own, mapped and painted by a thread of its own on its passive
// grab of Ctrl+Alt+B, and unmapped on Escape. Run by picker_latency.sh on a
// desktop of its own with picker_host up:
//   picker_probe [warm openings]
#include <atomic>
#include <cstdlib>
#include <thread>

#include "panel_timing.h"

namespace {

constexpr xcb_keycode_t alt = 64;
constexpr xcb_keycode_t keyB = 56;
constexpr char baselineTitle[] = "Mulvo probe baseline";

// A window of the picker's size that takes no focus, as the picker does:
// mapped on the grab of Ctrl+Alt+B, filled at each exposure, unmapped on Escape.
class Baseline {
public:
    Baseline() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 670, 200, 580, 500, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, probe::atom(c_, "_NET_WM_NAME"),
                            probe::atom(c_, "UTF8_STRING"), 8, sizeof baselineTitle - 1, baselineTitle);
        // WM_HINTS with the input hint off.
        const std::uint32_t hints[9] = {1, 0};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
        const xcb_atom_t utility = probe::atom(c_, "_NET_WM_WINDOW_TYPE_UTILITY");
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, probe::atom(c_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &utility);
        gc_ = xcb_generate_id(c_);
        const std::uint32_t ink = screen->black_pixel;
        xcb_create_gc(c_, gc_, window_, XCB_GC_FOREGROUND, &ink);
        xcb_grab_key(c_, 0, root_, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, keyB, XCB_GRAB_MODE_ASYNC,
                     XCB_GRAB_MODE_ASYNC);
        xcb_grab_key(c_, 0, root_, 0, probe::escape, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        thread_ = std::thread([this] { serve(); });
    }
    ~Baseline() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        xcb_disconnect(c_);
    }
    Baseline(const Baseline&) = delete;
    Baseline& operator=(const Baseline&) = delete;

    bool ok() const { return thread_.joinable(); }

private:
    void serve() {
        while (!stop_ && !xcb_connection_has_error(c_)) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                const auto type = static_cast<std::uint8_t>(event->response_type & 0x7f);
                const auto key = reinterpret_cast<const xcb_key_press_event_t*>(event)->detail;
                if (type == XCB_KEY_PRESS && key == keyB) xcb_map_window(c_, window_);
                if (type == XCB_KEY_PRESS && key == probe::escape) xcb_unmap_window(c_, window_);
                if (type == XCB_EXPOSE) {
                    const xcb_rectangle_t card{20, 20, 540, 460};
                    xcb_poly_fill_rectangle(c_, window_, gc_, 1, &card);
                }
                std::free(event);
                xcb_flush(c_);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

int main(int argc, char** argv) {
    const int warm = argc > 1 ? std::atoi(argv[1]) : 50;
    const probe::Window window = probe::open("picker_probe");
    if (!window.c) return 1;
    std::vector<double> baseline;
    bool baselineAhead = false, pickerAhead = false;
    {
        const Baseline own;
        if (!own.ok()) return 1;
        baseline = probe::timePanel(window, "picker_probe", baselineTitle, {{probe::control, alt}, keyB}, warm,
                                    &baselineAhead);
    }
    if (baseline.empty()) return 1;
    const std::vector<double> picker = probe::timePanel(window, "picker_probe", "Mulvo picker",
                                                        {{probe::control, alt}, probe::keyV}, warm, &pickerAhead);
    if (picker.empty()) return 1;
    probe::report("baseline", baseline, baselineAhead ? "painted" : "viewable");
    probe::report("picker  ", picker, pickerAhead ? "painted" : "viewable");
    xcb_disconnect(window.c);
    return 0;
}
