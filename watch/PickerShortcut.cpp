/*
 * Maps each picker shortcut to its stored raw value, the modifiers grabbed with V and its key
 * caps. The raw values are found by position and the other two by a switch over the four cases.
 * fromRawValue inverts rawValue by trying every case in turn.
 */
#include "watch/PickerShortcut.h"

namespace mulvo::PickerShortcuts {

namespace {
// Kept in the enum's declaration order, because index casts the enum to its position in this
// array.
constexpr std::array<std::string_view, 4> rawValues = {"controlOptionV", "controlCommandV", "shiftCommandV",
                                                       "optionCommandV"};
std::size_t index(PickerShortcut shortcut) { return static_cast<std::size_t>(shortcut); }
} // namespace

std::string_view rawValue(PickerShortcut shortcut) { return rawValues[index(shortcut)]; }

std::optional<PickerShortcut> fromRawValue(std::string_view raw) {
    // A linear search over the four cases; a differently cased string such as "ControlOptionV"
    // matches none and yields absent.
    for (PickerShortcut shortcut : allCases)
        if (rawValue(shortcut) == raw) return shortcut;
    return std::nullopt;
}

Modifiers modifiers(PickerShortcut shortcut) {
    switch (shortcut) {
    case PickerShortcut::controlOptionV: return {.control = true, .alt = true};
    case PickerShortcut::controlCommandV: return {.control = true, .super = true};
    case PickerShortcut::shiftCommandV: return {.shift = true, .super = true};
    case PickerShortcut::optionCommandV: return {.alt = true, .super = true};
    }
    // Reached only by a value outside the four cases, which gets no modifiers.
    return {};
}

std::array<std::string_view, 3> caps(PickerShortcut shortcut) {
    switch (shortcut) {
    case PickerShortcut::controlOptionV: return {"Ctrl", "Alt", "V"};
    case PickerShortcut::controlCommandV: return {"Ctrl", "Super", "V"};
    case PickerShortcut::shiftCommandV: return {"Shift", "Super", "V"};
    case PickerShortcut::optionCommandV: return {"Alt", "Super", "V"};
    }
    return {"", "", ""};
}

std::string text(PickerShortcut shortcut) {
    const auto keys = caps(shortcut);
    return std::string(keys[0]) + "+" + std::string(keys[1]) + "+" + std::string(keys[2]);
}

} // namespace mulvo::PickerShortcuts
