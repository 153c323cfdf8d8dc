/*
 * Lists password managers by identifier together with other names they run under, and answers
 * whether a string or an app identity belongs to one of them. The table is built once, on first
 * use, and both lookups read it.
 */
#include "watch/PasswordManagers.h"

namespace mulvo::PasswordManagers {

const std::vector<KnownApp>& known() {
    static const std::vector<KnownApp> table = {
        {"com.1password.1password", {"1password", "1Password"}},
        {"com.agilebits.onepassword7", {}},
        {"com.agilebits.onepassword-osx", {}},
        {"com.bitwarden.desktop", {"bitwarden", "Bitwarden"}},
        {"com.apple.Passwords", {}},
        {"com.apple.keychainaccess", {}},
        {"org.keepassxc.keepassxc", {"org.keepassxc.KeePassXC", "keepassxc", "KeePassXC"}},
        {"com.dashlane.dashlanephonefinal", {}},
        {"com.dashlane.Dashlane", {}},
        {"in.sinew.Enpass-Desktop", {"enpass", "Enpass"}},
        {"com.lastpass.LastPass", {}},
        {"me.proton.pass.electron", {"proton-pass", "me.proton.Pass", "Proton Pass"}},
        {"com.nordpass.macos.NordPass", {"nordpass", "nordpass_nordpass", "NordPass"}},
        {"com.markmcguill.strongbox.mac", {}},
        {"com.markmcguill.strongbox", {}},
        {"com.outercorner.Secrets", {}},
        {"com.hicknhacksoftware.MacPass", {}},
        {"com.kee.keepassium.mac", {}},
    };
    return table;
}

// The string is matched against the table through anyNamed, as a name, not as a full app identity.
bool contains(std::string_view id) { return anyNamed(known(), id); }

// A whole identity is matched against the rows through anyMatches.
bool contains(const AppIdentity& app) { return anyMatches(known(), app); }

} // namespace mulvo::PasswordManagers
