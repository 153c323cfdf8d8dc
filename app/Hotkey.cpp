#include "app/Hotkey.h"

#include "platform/linux/x11/X11ShortcutGrab.h"
#include "platform/qt/QtScheduler.h"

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

Hotkey& Hotkey::shared() {
    // Never destroyed: the shortcut stays held until the process ends.
    static auto* const grab = new X11ShortcutGrab;
    static auto* const scheduler = new QtScheduler;
    static auto* const hotkey = new Hotkey(*grab, *scheduler);
    return *hotkey;
}

bool Hotkey::registerShortcut(PickerShortcut shortcut) { return grab_.grab(PickerShortcuts::modifiers(shortcut)); }

} // namespace mulvo
