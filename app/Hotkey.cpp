#include "app/Hotkey.h"

namespace mulvo {

Hotkey::Hotkey(ShortcutGrab& grab, Scheduler& scheduler) : grab_(grab), scheduler_(scheduler) {
    // Never inside the grab's event handling: the action may open a window
    // or register another shortcut.
    grab_.onPress([this] {
        scheduler_.after(Seconds(0), [this, alive = std::weak_ptr(alive_)] {
            if (alive.lock() && action) action();
        });
    });
}

Hotkey::~Hotkey() { grab_.onPress(nullptr); }

bool Hotkey::registerShortcut(PickerShortcut shortcut) { return grab_.grab(PickerShortcuts::modifiers(shortcut)); }

} // namespace mulvo
