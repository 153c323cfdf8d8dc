#pragma once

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
    // let go first and pressed again after.
    virtual void pressControl(int keyCode, bool shift) = 0;
};

} // namespace mulvo
