#pragma once
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/ShortcutGrab.h"
#include "watch/PickerShortcut.h"

namespace mulvo {

// The picker's global shortcut: at most one combination held at a time, and
// an action run on a later turn of the event loop for each press.
class Hotkey {
public:
    Hotkey(ShortcutGrab& grab, Scheduler& scheduler);
    ~Hotkey();
    Hotkey(const Hotkey&) = delete;
    Hotkey& operator=(const Hotkey&) = delete;

    // Run for each press; read when the press is handled, so it may be set
    // or replaced at any time. Nothing happens while it is empty.
    std::function<void()> action;

    // Replaces the shortcut held with V and the modifiers of `shortcut`.
    // False when another program holds that combination: then no shortcut
    // is left at all, not even the one held before.
    bool registerShortcut(PickerShortcut shortcut);

private:
    ShortcutGrab& grab_;
    Scheduler& scheduler_;
    // Presses handled after this object is gone find it expired.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace mulvo
