/*
 * Holds a fixed table of known apps with their ids and display groups, and the rules for matching
 * stored settings against a running app. defaultOn derives the ids switched on by default from the
 * table; contains tests a running app against a stored id list, directly or through the table row
 * the id names; storedID picks the id to save for a running app. Every function reads the same
 * table, built once.
 */
#include "watch/CarefulApps.h"

#include <algorithm>

namespace mulvo::CarefulApps {

// Linux ids: desktop-file id, flatpak id, then WM_CLASS class and instance.
// Apps without a Linux build keep their first id only.
const std::vector<Known>& known() {
    // A function-local static, so the table is built once, on first call, and stays for the
    // program's life.
    static const std::vector<Known> table = {
        {{"com.tinyspeck.slackmacgap", {"slack", "com.slack.Slack", "Slack"}}, "Slack", "Chat"},
        {{"com.hnc.Discord", {"discord", "com.discordapp.Discord"}}, "Discord", "Chat"},
        {{"com.apple.MobileSMS", {}}, "Messages", "Chat"},
        {{"com.microsoft.teams2", {"teams", "com.microsoft.Teams", "Microsoft Teams - Preview"}},
         "Microsoft Teams",
         "Chat"},
        {{"net.whatsapp.WhatsApp", {}}, "WhatsApp", "Chat"},
        {{"ru.keepcoder.Telegram", {"org.telegram.desktop", "telegram-desktop", "TelegramDesktop"}},
         "Telegram",
         "Chat"},
        {{"org.whispersystems.signal-desktop", {"signal-desktop", "org.signal.Signal", "Signal", "signal"}},
         "Signal",
         "Chat"},
        {{"us.zoom.xos", {"Zoom", "zoom", "us.zoom.Zoom"}}, "Zoom", "Chat"},
        {{"com.apple.mail", {}}, "Mail", "Mail"},
        {{"com.readdle.smartemail-Mac", {}}, "Spark", "Mail"},
        {{"com.openai.chat", {}}, "ChatGPT", "AI"},
        {{"com.anthropic.claudefordesktop", {}}, "Claude", "AI"},
        {{"com.google.Gemini", {}}, "Gemini", "AI"},
        {{"ai.perplexity.mac", {}}, "Perplexity", "AI"},
        {{"notion.id", {}}, "Notion", "Notes"},
        {{"com.linear", {}}, "Linear", "Notes"},
        {{"com.apple.Safari", {}}, "Safari", "Browsers"},
        {{"com.google.Chrome", {"google-chrome", "Google-chrome"}}, "Chrome", "Browsers"},
        {{"company.thebrowser.Browser", {}}, "Arc", "Browsers"},
        {{"org.mozilla.firefox", {"firefox", "firefox-esr", "Firefox", "Firefox-esr"}}, "Firefox", "Browsers"},
        {{"com.brave.Browser", {"brave-browser", "Brave-browser"}}, "Brave", "Browsers"},
        {{"com.microsoft.edgemac", {"microsoft-edge", "com.microsoft.Edge", "Microsoft-edge"}}, "Edge", "Browsers"},
    };
    return table;
}

const std::vector<std::string>& defaultOn() {
    // Built once from the table by an immediately invoked lambda, keeping the table's order.
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> on;
        for (const Known& row : known())
            if (row.group != "Browsers") on.push_back(row.id());
        return on;
    }();
    return ids;
}

bool contains(const std::vector<std::string>& stored, const AppIdentity& app) {
    return std::any_of(stored.begin(), stored.end(), [&app](const std::string& id) {
        // A stored id that names a known row also matches the running app when that row's app
        // matches it, so one stored id covers the row's other ids.
        if (app.matches(id)) return true;
        const auto& rows = known();
        // Only the first row named by the stored id is checked.
        const auto row = std::find_if(rows.begin(), rows.end(), [&id](const Known& k) { return k.app.named(id); });
        return row != rows.end() && row->app.matches(app);
    });
}

std::string storedID(const AppIdentity& app) {
    // The first matching row in table order wins.
    for (const Known& row : known())
        if (row.app.matches(app)) return row.id();
    // With no known row, the app's own bundle id is kept; an app without one yields an empty
    // string.
    return app.bundleID.value_or(std::string());
}

} // namespace mulvo::CarefulApps
