#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ShortcutGrab.h"

namespace mulvo {

// The four choices of the picker's global shortcut. The stored raw values are
// the case names.
enum class PickerShortcut { controlOptionV, controlCommandV, shiftCommandV, optionCommandV };

namespace PickerShortcuts {

inline constexpr std::array<PickerShortcut, 4> allCases = {
    PickerShortcut::controlOptionV, PickerShortcut::controlCommandV, PickerShortcut::shiftCommandV,
    PickerShortcut::optionCommandV};

std::string_view rawValue(PickerShortcut shortcut);
// Exactly the four raw values, case included; anything else is absent.
std::optional<PickerShortcut> fromRawValue(std::string_view raw);

// The modifiers to grab with V. The command key of the original layout is the
// Super key here: mapped to Ctrl, "controlCommandV" would be plain Ctrl+V and
// take the paste key from every application.
using Modifiers = ShortcutModifiers;
Modifiers modifiers(PickerShortcut shortcut);

// The three key caps as Linux users write them, e.g. {"Ctrl", "Alt", "V"}.
std::array<std::string_view, 3> caps(PickerShortcut shortcut);
// The caps joined with "+", e.g. "Ctrl+Alt+V".
std::string text(PickerShortcut shortcut);

} // namespace PickerShortcuts
} // namespace mulvo
