#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/ByteRuns.h"
#include "engine/EndsSearch.h"
#include "engine/Placeholder.h"
#include "engine/SecretScanner.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constinit const LazyPattern authorizationPattern{
    R"(\b(?:proxy-)?authorization["']?\s*[:=]\s*["']?(?:bearer|basic|token|bot|digest|apikey|sso-key|ghtoken)\s+([A-Za-z0-9._~+/:=-]{8,}))",
    Pattern::Options{.caseless = true}};

constinit const LazyPattern apiKeyHeaderPattern{
    R"(\b(?:x-api-key|api-key|x-auth-token|x-access-token|private-token|x-vault-token|x-goog-api-key|ocp-apim-subscription-key|x-figma-token|x-shopify-access-token)["']?\s*:\s*["']?([A-Za-z0-9._~+/=-]{12,}))",
    Pattern::Options{.caseless = true}};

// The windows an earlier header walk over the same text found ASCII: the next
// pattern's walk over the same lines does not read them again.
class AsciiWindows {
public:
    bool holds(std::string_view text, TextRange window) {
        // The last known window starting at or before this one.
        const auto after =
            std::upper_bound(known_.begin(), known_.end(), window.start,
                             [](std::size_t start, const TextRange& known) { return start < known.start; });
        if (after != known_.begin() && window.end <= std::prev(after)->end) return true;
        if (!Unicode::isASCII(slice(text, window))) return false;
        // Kept in order: a later walk's own windows are not needed again.
        if (known_.empty() || known_.back().end <= window.start) known_.push_back(window);
        return true;
    }

private:
    std::vector<TextRange> known_; // in order and apart
};

// A header name's marker, and how far before it the name may start.
struct HeldMarker {
    TextMarker marker;
    std::size_t reach;
};

// Runs pattern only over the merged line windows that hold one of the lower-case
// markers (plus `extraLines` following lines), matching with transparent bounds.
// Each match holds one of the markers, at most its `reach` bytes after the match's
// start, and right after it an optional quote, blanks and one of `separators`.
void eachInLines(const Pattern& pattern, std::string_view text, const Lower& lower,
                 std::initializer_list<HeldMarker> markers, std::string_view separators, int extraLines,
                 AsciiWindows& ascii, CallableRef<void(const Pattern::Match&)> onMatch);

// Adds group 1 of each header match whose value is no placeholder and random enough.
void addHeaderValues(const Pattern* pattern, std::string_view text, const Lower& lower,
                     std::initializer_list<HeldMarker> markers, std::string_view separators, int extraLines,
                     double minimumEntropy, std::string_view kind, std::string_view id, AsciiWindows& ascii,
                     Found& found) {
    if (!pattern) return;
    eachInLines(*pattern, text, lower, markers, separators, extraLines, ascii, [&](const Pattern::Match& match) {
        if (match.groups.size() < 2 || !match.groups[1]) return;
        const std::optional<TextRange> range = utf8Range(match.groups[1]->start, match.groups[1]->end, text);
        if (!range) return;
        const std::string_view value = slice(text, *range);
        if (Placeholder::matches(value) || SecretScanner::entropy(value) < minimumEntropy) return;
        found.add(kind, id, *range, 1);
    });
}

// Sorts the ranges by start and joins those that overlap or touch.
void mergeInOrder(std::vector<TextRange>& ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    std::size_t kept = 0;
    for (const TextRange& range : ranges) {
        if (kept > 0 && range.start <= ranges[kept - 1].end)
            ranges[kept - 1].end = std::max(ranges[kept - 1].end, range.end);
        else
            ranges[kept++] = range;
    }
    ranges.resize(kept);
}

constexpr std::size_t searchBytesPerStart = 32;

// Whether a name's end at `at` can be followed by its value: an optional
// quote and ASCII blanks (what \s takes there: ' ', '\t' to '\r'), then one of `separators`.
bool separatorFollows(std::string_view bytes, std::size_t at, std::string_view separators) {
    if (at < bytes.size() && (bytes[at] == '"' || bytes[at] == '\'')) ++at;
    while (at < bytes.size() && (bytes[at] == ' ' || (bytes[at] >= '\t' && bytes[at] <= '\r'))) ++at;
    return at < bytes.size() && std::find(separators.begin(), separators.end(), bytes[at]) != separators.end();
}

void eachInLines(const Pattern& pattern, std::string_view text, const Lower& lower,
                 std::initializer_list<HeldMarker> markers, std::string_view separators, int extraLines,
                 AsciiWindows& ascii, CallableRef<void(const Pattern::Match&)> onMatch) {
    const std::size_t n = lower.size();
    std::vector<TextRange> windows;
    for (const auto& [marker, reach] : markers) {
        std::size_t position = 0;
        while (position < n) {
            const std::optional<std::size_t> hit = lower.find(marker, position);
            if (!hit) break;
            TextRange window = lower.line(*hit);
            for (int extra = 0; extra < extraLines && window.end < n; ++extra) window.end = lower.line(window.end).end;
            windows.push_back(window);
            position = window.end;
        }
    }
    mergeInOrder(windows);
    const auto each = [&](const Pattern::Match& match) {
        onMatch(match);
        return true;
    };
    std::vector<TextRange> starts;
    for (const TextRange& window : windows) {
        // A long line of headers is searched from its markers only. In ASCII
        // the caseless pattern reads its names as the lower-cased copy does;
        // other text may fold onto them (the Kelvin sign onto 'k').
        if (!ascii.holds(text, window)) {
            pattern.forEachMatch(text, window.start, window.end, each);
            continue;
        }
        // Each window of starts is a search of its own, which costs about as
        // much as searching some tens of bytes: dense markers are searched whole.
        const std::size_t most = window.size() / searchBytesPerStart;
        starts.clear();
        // A marker no separator follows starts no match (each ends its header's
        // name): the pattern is not tried there.
        const std::string_view bytes = lower.bytes();
        for (const auto& [marker, reach] : markers) {
            if (!lower.contains(marker)) continue;
            const std::string_view name = textOf(marker);
            // A long name is found by memmem, a short one by its first and last
            // bytes: Lower::find stops at each of its first letters, every 'a'
            // of a line for "api-key", every dash for "-token".
            const auto next = [&](std::size_t from) {
                return name.size() >= longLiteral ? findLiteral(bytes, name, from) : findByEnds(bytes, name, from);
            };
            for (std::size_t hit = next(window.start); hit < window.end && starts.size() <= most; hit = next(hit + 1))
                if (separatorFollows(bytes, hit + name.size(), separators))
                    starts.push_back({std::max(window.start, hit > reach ? hit - reach : 0), hit + 1});
        }
        if (starts.size() > most) {
            pattern.forEachMatch(text, window.start, window.end, each);
            continue;
        }
        mergeInOrder(starts);
        pattern.forEachAsciiMatchStartingIn(text.substr(0, window.end), window.start, starts, each);
    }
}

} // namespace

void authHeaders(std::string_view text, const Lower& lower, Found& found) {
    const bool authorization = lower.contains(TextMarker::authorization);
    const bool apiKey = lower.contains(TextMarker::apiKey) || lower.contains(TextMarker::dashToken) ||
                        lower.contains(TextMarker::subscriptionKey);
    if (!authorization && !apiKey) return;
    AsciiWindows ascii;
    // How far before its marker each header's name starts: "proxy-" before
    // "authorization", "x-goog-" before "api-key", "x-shopify-access" before "-token".
    if (authorization)
        addHeaderValues(authorizationPattern.get(), text, lower, {{TextMarker::authorization, 6}}, ":=", 1, 2.5,
                        "Authorization header", "mulvo.authorization", ascii, found);
    if (apiKey)
        addHeaderValues(apiKeyHeaderPattern.get(), text, lower,
                        {{TextMarker::apiKey, 7}, {TextMarker::dashToken, 16}, {TextMarker::subscriptionKey, 9}}, ":",
                        0, 3.0, "API key", "mulvo.api-key-header", ascii, found);
}

} // namespace mulvo::Builtins
