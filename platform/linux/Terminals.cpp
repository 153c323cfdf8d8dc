#include "platform/linux/Terminals.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "platform/linux/DesktopEntries.h"

namespace mulvo::Terminals {
namespace {

struct KnownTerminal {
    std::string_view id; // a window class or desktop id, compared without case
    PasteKeys keys;
};

// XTerm and rxvt paste only the primary selection by default: Ctrl+Shift+V
// reaches their shell as ^V, which quotes the next key typed.
constexpr KnownTerminal known[] = {
    {"XTerm", PasteKeys::none},
    {"UXTerm", PasteKeys::none},
    {"debian-xterm", PasteKeys::none},
    {"debian-uxterm", PasteKeys::none},
    {"URxvt", PasteKeys::none},
    {"Rxvt", PasteKeys::none},
    {"rxvt-unicode", PasteKeys::none},
    {"gnome-terminal", PasteKeys::controlShift},
    {"gnome-terminal-server", PasteKeys::controlShift},
    {"org.gnome.Terminal", PasteKeys::controlShift},
    {"org.gnome.Console", PasteKeys::controlShift},
    {"kgx", PasteKeys::controlShift},
    {"org.gnome.Ptyxis", PasteKeys::controlShift},
    {"konsole", PasteKeys::controlShift},
    {"org.kde.konsole", PasteKeys::controlShift},
    {"xfce4-terminal", PasteKeys::controlShift},
    {"mate-terminal", PasteKeys::controlShift},
    {"lxterminal", PasteKeys::controlShift},
    {"qterminal", PasteKeys::controlShift},
    {"tilix", PasteKeys::controlShift},
    {"com.gexperts.Tilix", PasteKeys::controlShift},
    {"terminator", PasteKeys::controlShift},
    {"Alacritty", PasteKeys::controlShift},
    {"kitty", PasteKeys::controlShift},
    {"foot", PasteKeys::controlShift},
    {"footclient", PasteKeys::controlShift},
    {"org.wezfurlong.wezterm", PasteKeys::controlShift},
    {"st-256color", PasteKeys::controlShift},
    {"sakura", PasteKeys::controlShift},
    {"Guake", PasteKeys::controlShift},
    {"terminology", PasteKeys::controlShift},
};

bool equalCaseless(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The row of the app's first identifier the table knows: the window class
// comes before the executable, so a window keeps the keys of what it shows.
std::optional<PasteKeys> knownKeys(const AppIdentity& app) {
    const auto find = [](std::string_view id) -> std::optional<PasteKeys> {
        const auto row = std::ranges::find_if(known, [id](const KnownTerminal& t) { return equalCaseless(t.id, id); });
        return row == std::ranges::end(known) ? std::nullopt : std::optional(row->keys);
    };
    for (const std::string& alias : app.aliases)
        if (const auto keys = find(alias)) return keys;
    return app.bundleID ? find(*app.bundleID) : std::nullopt;
}

bool inTerminalCategory(const AppIdentity& app, DesktopEntries& entries) {
    const DesktopEntry* entry = app.bundleID ? entries.byID(*app.bundleID) : nullptr;
    return entry && std::ranges::find(entry->categories, "TerminalEmulator") != entry->categories.end();
}

} // namespace

PasteKeys pasteKeys(const AppIdentity& app, DesktopEntries& entries) {
    if (const auto keys = knownKeys(app)) return *keys;
    return inTerminalCategory(app, entries) ? PasteKeys::none : PasteKeys::control;
}

} // namespace mulvo::Terminals
