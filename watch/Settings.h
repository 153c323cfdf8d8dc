#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "store/Keep.h"
#include "watch/CarefulApps.h"
#include "watch/PickerShortcut.h"

namespace mulvo {

// How a stored value is taken when the settings are read.
enum class ReadRule {
    // Only a value of the setting's own type is taken: an exact integer, an
    // exact boolean, a raw value of the enumeration, an array of strings.
    exact,
    // The store's own boolean read: any stored value is converted as the store
    // converts it.
    lenient,
};

// One setting: its row in the table, the key it is stored under, its type T,
// the value it has when nothing usable is stored, and how it is read.
template <class T>
struct Setting {
    // A list cannot be a constant: its default is given by a function.
    using Fallback =
        std::conditional_t<std::is_same_v<T, std::vector<std::string>>, const std::vector<std::string>& (*)(), T>;

    std::size_t index;
    std::string_view key;
    Fallback fallback;
    ReadRule read = ReadRule::exact;

    T defaultValue() const {
        if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            return fallback();
        } else {
            return fallback;
        }
    }
};

// The settings of the program. Each is stored under its own name.
namespace Settings {

inline const std::vector<std::string>& noApps() {
    static const std::vector<std::string> none;
    return none;
}

// Seconds until a hushed secret is wiped from the clipboard; 0 never wipes.
inline constexpr Setting<std::int64_t> clearAfter{0, "clearAfter", 60};
// How long ordinary copies and hushed secrets stay in the history.
inline constexpr Setting<Keep> keep{1, "keep", Keep::month};
inline constexpr Setting<Keep> keepSecrets{2, "keepSecrets", Keep::day};
// The picker's global shortcut.
inline constexpr Setting<PickerShortcut> shortcut{3, "shortcut", PickerShortcut::controlOptionV};
// Picking a copy pastes it into the app that had the focus.
inline constexpr Setting<bool> pasteDirectly{4, "pasteDirectly", true};
// The corner card shows when something is hushed.
inline constexpr Setting<bool> showCard{5, "showCard", true};
// The program's windows are hidden from screen sharing and capture.
inline constexpr Setting<bool> hideFromSharing{6, "hideFromSharing", true};
// The account is confirmed before a secret is shown or copied back.
inline constexpr Setting<bool> askToShow{7, "askToShow", true};
// Onboarding was finished or skipped.
inline constexpr Setting<bool> welcomed{8, "welcomed", false, ReadRule::lenient};
// The paste guard asks before a hushed secret goes into a careful app.
inline constexpr Setting<bool> askBeforePasting{9, "askBeforePasting", true};
// The apps the paste guard watches.
inline constexpr Setting<std::vector<std::string>> carefulApps{10, "carefulApps", &CarefulApps::defaultOn};
// Hushed copies stay on this computer.
inline constexpr Setting<bool> thisMacOnly{11, "thisMacOnly", true};
// A hushed secret is wiped right after its first paste.
inline constexpr Setting<bool> pasteOnce{12, "pasteOnce", false, ReadRule::lenient};
// The corner card offers a copy without keys when a key sits inside other text.
inline constexpr Setting<bool> offerCleanCopy{13, "offerCleanCopy", true};
// Days after which a key still in use is pointed out; 0 turns the reminder off.
inline constexpr Setting<std::int64_t> oldKeyDays{14, "oldKeyDays", 90};
// Copies from these apps are not recorded. Nothing in the program changes it.
inline constexpr Setting<std::vector<std::string>> ignoredApps{15, "ignoredApps", &noApps};

inline constexpr std::size_t count = 16;

} // namespace Settings
} // namespace mulvo
