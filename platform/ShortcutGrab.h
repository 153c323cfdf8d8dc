#pragma once
#include <functional>

namespace mulvo {

// The modifier keys of a global shortcut, by the keys' names.
struct ShortcutModifiers {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    bool operator==(const ShortcutModifiers&) const = default;
};

// A global shortcut on the V position of the keyboard (wherever the active
// layout puts the letter), held for this program alone while it runs.
class ShortcutGrab {
public:
    virtual ~ShortcutGrab() = default;

    // Lets go of the combination held so far, then takes V with `modifiers`,
    // whatever locks (NumLock, CapsLock) are on. False when another program
    // holds the combination: nothing is held then.
    virtual bool grab(const ShortcutModifiers& modifiers) = 0;
    // Called on the main thread once per press of the combination; a held key
    // that repeats is one press.
    virtual void onPress(std::function<void()> callback) = 0;
};

} // namespace mulvo
