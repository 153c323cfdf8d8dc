#pragma once
#include <functional>

#include "platform/PasteSynthesis.h"

namespace mulvo {

// The synthesised paste (Ctrl+V into the window that has the focus) and the
// key that types a character on the current layout.
class Paster {
public:
    // The V position, for a layout on which no key types "v".
    static constexpr int fallbackKeyCode = 55;

    explicit Paster(PasteSynthesis& synthesis) : synthesis_(synthesis) {}
    Paster(const Paster&) = delete;
    Paster& operator=(const Paster&) = delete;

    // Whether the display takes synthesised keys (X11 asks no permission).
    bool allowed() { return synthesis_.available(); }
    // Nothing to ask for or open on X11; kept for the callers that offer it.
    void askForAccessibility() {}
    void openAccessibilitySettings() {}

    // Ctrl+V on the key that types "v" now; Ctrl alone (Ctrl+Shift with
    // `shift`, which terminals paste on), whatever the user holds, into
    // `window` alone: nothing is typed while the focus is elsewhere or another
    // client holds the keyboard (a popup that grabbed it). Runs ownPasteHook
    // right before the keys. False when nothing was typed.
    bool pressCommandV(std::uint32_t window, bool shift = false);
    // The lowest key code typing `character` without modifiers on the
    // current layout, else `fallback`.
    int keyCode(char32_t character, int fallback) { return synthesis_.keyCode(character, fallback); }

    // Run by pressCommandV() just before the keys are posted; the paste guard
    // sets it to know the next paste as its own, since X11 key events carry
    // no mark of their sender.
    std::function<void()> ownPasteHook;

private:
    PasteSynthesis& synthesis_;
};

} // namespace mulvo
