#include "platform/linux/Terminals.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/linux/DesktopEntries.h"

namespace mulvo::Terminals {

bool isTerminal(const AppIdentity& app, DesktopEntries& entries) {
    if (app.bundleID)
        if (const DesktopEntry* entry = entries.byID(*app.bundleID))
            if (std::ranges::find(entry->categories, "TerminalEmulator") != entry->categories.end()) return true;
    constexpr std::array<std::string_view, 2> bareClasses = {"XTerm", "URxvt"};
    return std::ranges::any_of(app.aliases, [&](const std::string& alias) {
        return std::ranges::find(bareClasses, alias) != bareClasses.end();
    });
}

} // namespace mulvo::Terminals
