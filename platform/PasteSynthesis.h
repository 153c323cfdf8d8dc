#pragma once
#include <cstdint>
#include <functional>

namespace mulvo {

// Keys typed on the program's behalf into the window that has the focus.
class PasteSynthesis {
public:
    virtual ~PasteSynthesis() = default;

    // Whether the display takes synthesised keys at all.
    virtual bool available() = 0;
    // The lowest key code that types exactly `character` without modifiers in
    // the layout now in use, or `fallback` when no key does (dead keys never do).
    virtual int keyCode(char32_t character, int fallback) = 0;
    // Presses Ctrl (and Shift with `shift`) and `keyCode` and lets them go,
    // with no other modifier down meanwhile: modifier keys the user holds are
    // let go first and pressed again after. Types only while the keyboard
    // focus lies in `window` (or a window within it) and no other client
    // holds the keyboard, so that the keys reach that window alone; runs
    // `beforeKeys` right before them. False when nothing was typed.
    virtual bool pressControl(int keyCode, bool shift, std::uint32_t window,
                              const std::function<void()>& beforeKeys) = 0;
};

} // namespace mulvo
