/*
 * Finds secrets in formats of single providers, each described by a table entry with a kind, a
 * rule id, a marker, a lazily compiled pattern and the group to report. extras first asks the
 * Lower index whether any marker may be present. It then runs only the patterns whose marker the
 * text contains and adds each chosen range to Found with 0 as the last argument. The Discord bot
 * token is gated only by the common dot marker, so it also needs a byte scan for its dot, six
 * bytes, dot shape, and each of its matches must decode to a numeric user id.
 */
#include <array>
#include <deque>
#include <string>

#include "base/Unicode.h"
#include "engine/Base64Url.h"
#include "engine/Builtins.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

struct Provider {
    std::string kind;
    std::string id;
    TextMarker marker;   // looked for in Lower before the pattern runs
    LazyPattern pattern; // compiled for the first text that holds the marker
    // Which capture group is the finding: 1 for the secret alone, 0 for the whole match, as the
    // Sentry DSN uses.
    int group;

    Provider(const char* kindName, const char* ruleId, TextMarker gate, const char* regex, int groupNumber)
        : kind(kindName),
          id(ruleId),
          marker(gate),
          pattern(regex),
          group(groupNumber) {}
};

const std::deque<Provider>& providers() {
    static const std::deque<Provider> table = [] {
        // A deque grows without moving its elements, so each Provider and its pattern stay where
        // emplace_back built them; the table is built once, on the first call.
        std::deque<Provider> list;
        const auto add = [&](const char* kind, const char* id, TextMarker marker, const char* regex, int group) {
            list.emplace_back(kind, id, marker, regex, group);
        };
        add("Discord webhook", "mulvo.discord-webhook", TextMarker::discordWebhook,
            R"(https://(?:ptb\.|canary\.)?(?:discord|discordapp)\.com/api/webhooks/[0-9]{17,20}/([A-Za-z0-9_-]{60,72}))",
            1);
        add("Discord bot token", "mulvo.discord-bot", TextMarker::dot,
            R"((?<![A-Za-z0-9_-])([MNO][A-Za-z0-9_-]{23,27}\.[A-Za-z0-9_-]{6}\.[A-Za-z0-9_-]{27,40})(?![A-Za-z0-9_-]))",
            1);
        add("Sentry DSN", "mulvo.sentry-dsn", TextMarker::sentry,
            R"(https://([a-f0-9]{32})(?::[a-f0-9]{32})?@[a-z0-9.-]*sentry\.io/[0-9]+)", 0);
        add("Supabase token", "mulvo.supabase-pat", TextMarker::supabaseToken, R"(\b(sbp_[a-f0-9]{40})\b)", 1);
        add("Supabase secret key", "mulvo.supabase-secret", TextMarker::supabaseSecret,
            R"(\b(sb_secret_[A-Za-z0-9_-]{20,64}))", 1);
        add("Netlify token", "mulvo.netlify-pat", TextMarker::netlifyToken, R"(\b(nfp_[A-Za-z0-9]{36,40})\b)", 1);
        add("Firebase Cloud Messaging key", "mulvo.fcm", TextMarker::firebaseKey,
            R"(\b(AAAA[A-Za-z0-9_-]{7}:APA91b[A-Za-z0-9_-]{100,180}))", 1);
        add("Stripe webhook secret", "mulvo.stripe-whsec", TextMarker::stripeWebhook,
            R"(\b(whsec_[A-Za-z0-9+/]{32,64}))", 1);
        add("Notion token", "mulvo.notion-secret", TextMarker::notionSecret, R"(\b(secret_[A-Za-z0-9]{43})\b)", 1);
        return list;
    }();
    return table;
}

// A bot token's first part is a Discord user id (17 or more digits) in base64.
bool holdsDiscordUserId(std::string_view token) {
    const std::size_t dot = token.find('.');
    // With no dot, find gives npos and substr takes the whole token.
    const std::optional<std::string> decoded = Base64Url::decode(token.substr(0, dot), Base64Url::Padding::refused);
    if (!decoded || !Unicode::isValidUTF8(*decoded)) return false;
    const std::vector<std::string_view> characters = Unicode::graphemes(*decoded);
    // Counted as graphemes, so the first part must decode to at least 17 characters, each of them
    // numeric.
    if (characters.size() < 17) return false;
    for (std::string_view character : characters)
        if (!Unicode::isNumeric(character)) return false;
    return true;
}

bool isTokenByte(unsigned char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '_' || c == '-'; }

// What every bot token holds: a dot, six token bytes and a dot. Nearly every text
// has a dot, almost none this; the pattern runs only on those that do.
bool mayHoldBotToken(std::string_view text) {
    constexpr std::size_t middle = 6;
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
        // Later dots lie closer still to the end, so none of them has room for the shape either.
        if (dot + middle + 1 >= text.size()) return false;
        // In "a.Xy_9-Z.b" the dot at 1 has a dot at 8 and six token bytes between them, so this
        // returns true.
        if (text[dot + middle + 1] != '.') continue;
        std::size_t i = 1;
        while (i <= middle && isTokenByte(static_cast<unsigned char>(text[dot + i]))) ++i;
        if (i > middle) return true;
    }
    return false;
}

} // namespace

void extras(std::string_view text, const Lower& lower, Found& found) {
    // Most texts hold no provider's marker but the dot, and no bot token around
    // it: they skip the walk over the table.
    static const MarkerBits otherMarkers = [] {
        MarkerBits bits = 0;
        // The dot marker is left out: it is in nearly every text and would let them all through.
        for (const Provider& provider : providers())
            if (provider.marker != TextMarker::dot) bits |= markerBits(std::array{provider.marker});
        return bits;
    }();
    // The early return needs both tests to fail: no other marker may be present, and no bot token
    // shape sits around a dot.
    if (!lower.mayHoldAny(otherMarkers) && !(lower.contains(TextMarker::dot) && mayHoldBotToken(text))) return;
    for (const Provider& provider : providers()) {
        if (!lower.contains(provider.marker)) continue;
        const bool discordBot = provider.marker == TextMarker::dot;
        // Repeated here because the text may have passed the gate on another provider's marker
        // alone.
        if (discordBot && !mayHoldBotToken(text)) continue;
        const Pattern* pattern = provider.pattern.get();
        if (!pattern) continue;
        pattern->forEachMatch(text, [&](const Pattern::Match& match) {
            const std::optional<TextRange> chosen = secretRange(match, provider.group);
            if (!chosen) return true;
            const std::optional<TextRange> range = utf8Range(chosen->start, chosen->end, text);
            if (!range) return true;
            // A bot token match whose first part decodes to no numeric user id is passed over, and
            // the walk goes on.
            if (discordBot && !holdsDiscordUserId(slice(text, *range))) return true;
            found.add(provider.kind, provider.id, *range, 0);
            return true;
        });
    }
}

} // namespace mulvo::Builtins
