#pragma once
#include <cstdint>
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

// A global shortcut on the key in the V position of a US keyboard, whichever
// letter the active layout puts there, held for this program alone while it
// runs.
class ShortcutGrab {
public:
    virtual ~ShortcutGrab() = default;

    // Lets go of the combination held so far, then takes V with `modifiers`,
    // whatever locks (NumLock, CapsLock) are on. False when another program
    // holds the combination: nothing is held then.
    virtual bool grab(const ShortcutModifiers& modifiers) = 0;
    // The key the combination sits on, numbered as key events give it (their
    // native scan code). A window that holds the whole keyboard gets the
    // presses instead, and can know the shortcut only by this key: the one
    // that types "v" may be another.
    virtual std::uint32_t keyCode() const = 0;
    // Called on the main thread once per press of the combination; a held key
    // that repeats is one press.
    virtual void onPress(std::function<void()> callback) = 0;
};

} // namespace mulvo
