#include <deque>
#include <string>

#include "engine/Base64Url.h"
#include "engine/Builtins.h"
#include "engine/Unicode.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

struct Provider {
    std::string kind;
    std::string id;
    std::string marker;  // lower case, searched in Lower before the pattern runs
    LazyPattern pattern; // compiled for the first text that holds the marker
    int group;

    Provider(const char* kindName, const char* ruleId, const char* markerText, const char* regex, int groupNumber)
        : kind(kindName),
          id(ruleId),
          marker(markerText),
          pattern(regex),
          group(groupNumber) {}
};

const std::deque<Provider>& providers() {
    static const std::deque<Provider> table = [] {
        std::deque<Provider> list;
        const auto add = [&](const char* kind, const char* id, const char* marker, const char* regex, int group) {
            list.emplace_back(kind, id, marker, regex, group);
        };
        add("Discord webhook", "mulvo.discord-webhook", "/api/webhooks/",
            R"(https://(?:ptb\.|canary\.)?(?:discord|discordapp)\.com/api/webhooks/[0-9]{17,20}/([A-Za-z0-9_-]{60,72}))",
            1);
        add("Discord bot token", "mulvo.discord-bot", ".",
            R"((?<![A-Za-z0-9_-])([MNO][A-Za-z0-9_-]{23,27}\.[A-Za-z0-9_-]{6}\.[A-Za-z0-9_-]{27,40})(?![A-Za-z0-9_-]))",
            1);
        add("Sentry DSN", "mulvo.sentry-dsn", "sentry",
            R"(https://([a-f0-9]{32})(?::[a-f0-9]{32})?@[a-z0-9.-]*sentry\.io/[0-9]+)", 0);
        add("Supabase token", "mulvo.supabase-pat", "sbp_", R"(\b(sbp_[a-f0-9]{40})\b)", 1);
        add("Supabase secret key", "mulvo.supabase-secret", "sb_secret_", R"(\b(sb_secret_[A-Za-z0-9_-]{20,64}))", 1);
        add("Netlify token", "mulvo.netlify-pat", "nfp_", R"(\b(nfp_[A-Za-z0-9]{36,40})\b)", 1);
        add("Firebase Cloud Messaging key", "mulvo.fcm", ":apa91b",
            R"(\b(AAAA[A-Za-z0-9_-]{7}:APA91b[A-Za-z0-9_-]{100,180}))", 1);
        add("Stripe webhook secret", "mulvo.stripe-whsec", "whsec_", R"(\b(whsec_[A-Za-z0-9+/]{32,64}))", 1);
        add("Notion token", "mulvo.notion-secret", "secret_", R"(\b(secret_[A-Za-z0-9]{43})\b)", 1);
        return list;
    }();
    return table;
}

// A bot token's first part is a Discord user id (17 or more digits) in base64.
bool holdsDiscordUserId(std::string_view token) {
    const std::size_t dot = token.find('.');
    const std::optional<std::string> decoded = Base64Url::decode(token.substr(0, dot), Base64Url::Padding::refused);
    if (!decoded || !Unicode::isValidUTF8(*decoded)) return false;
    const std::vector<std::string_view> characters = Unicode::graphemes(*decoded);
    if (characters.size() < 17) return false;
    for (std::string_view character : characters)
        if (!Unicode::isNumeric(character)) return false;
    return true;
}

} // namespace

void extras(std::string_view text, const Lower& lower, Found& found) {
    for (const Provider& provider : providers()) {
        if (!lower.contains(provider.marker)) continue;
        const Pattern* pattern = provider.pattern.get();
        if (!pattern) continue;
        const bool discordBot = provider.id == "mulvo.discord-bot";
        pattern->forEachMatch(text, [&](const Pattern::Match& match) {
            const std::optional<TextRange> chosen = secretRange(match, provider.group);
            if (!chosen) return true;
            const std::optional<TextRange> range = utf8Range(chosen->start, chosen->end, text);
            if (!range) return true;
            if (discordBot && !holdsDiscordUserId(slice(text, *range))) return true;
            found.add(provider.kind, provider.id, *range, 0);
            return true;
        });
    }
}

} // namespace mulvo::Builtins
