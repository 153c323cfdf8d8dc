#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/ByteRuns.h"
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

// The language of a header regex above on ASCII text, for the lines where it is
// read without the regex: \b, one of `names`, an optional quote, blanks, one of
// `separators`, blanks, an optional quote, where there are schemes one of them
// and at least one blank, then the value: the longest run of `value` bytes, at
// least `shortest` of them. Quotes, blanks, separators, letters and value bytes
// are apart where one part ends and the next begins, and no name or scheme
// starts another: no part gives back what it took, so the regex never
// backtracks into one. Each name ends in one of its header's markers.
struct HeaderShape {
    std::span<const std::string_view> names; // lower case
    std::string_view separators;
    std::span<const std::string_view> schemes; // lower case
    std::array<bool, 256> value;
    std::size_t shortest;
};

// Whether no word of `words` starts another: then at most one stands at a place.
constexpr bool prefixFree(std::span<const std::string_view> words) {
    for (const std::string_view word : words)
        for (const std::string_view other : words)
            if (word != other && other.starts_with(word)) return false;
    return true;
}

// Whether two of the marker's places may overlap: a proper prefix of it is also a suffix.
constexpr bool overlapsItself(TextMarker marker) {
    const std::string_view text = textOf(marker);
    for (std::size_t size = 1; size < text.size(); ++size)
        if (text.starts_with(text.substr(text.size() - size))) return true;
    return false;
}

constexpr std::string_view alphanumerics = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// (?:proxy-)?authorization
constexpr std::array<std::string_view, 2> authorizationNames{"proxy-authorization", "authorization"};
constexpr std::array<std::string_view, 8> authorizationSchemes{"bearer", "basic",  "token",   "bot",
                                                               "digest", "apikey", "sso-key", "ghtoken"};
constexpr HeaderShape authorizationShape{authorizationNames, ":=", authorizationSchemes,
                                         byteTable("._~+/:=-", byteTable(alphanumerics)), 8};

constexpr std::array<std::string_view, 10> apiKeyNames{"x-api-key",      "api-key",
                                                       "x-auth-token",   "x-access-token",
                                                       "private-token",  "x-vault-token",
                                                       "x-goog-api-key", "ocp-apim-subscription-key",
                                                       "x-figma-token",  "x-shopify-access-token"};
constexpr HeaderShape apiKeyShape{apiKeyNames, ":", {}, byteTable("._~+/=-", byteTable(alphanumerics)), 12};
static_assert(prefixFree(authorizationNames) && prefixFree(authorizationSchemes) && prefixFree(apiKeyNames));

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

// Where each of a shape's lower-case markers occurs in the lower-cased text, in order.
struct MarkerHits {
    std::span<const TextMarker> markers;
    std::span<const std::vector<std::size_t>> at; // at[i]: the places of markers[i]
};

// Runs pattern only over the merged line windows that hold one of the markers
// (plus `extraLines` following lines), matching with transparent bounds.
// Where a window is ASCII, `shape` is read in place of the pattern.
void eachInLines(const Pattern& pattern, const HeaderShape& shape, std::string_view text, const Lower& lower,
                 MarkerHits hits, int extraLines, AsciiWindows& ascii,
                 CallableRef<void(const Pattern::Match&)> onMatch);

// Adds group 1 of each header match whose value is no placeholder and random enough.
void addHeaderValues(const Pattern* pattern, const HeaderShape& shape, std::string_view text, const Lower& lower,
                     MarkerHits hits, int extraLines, double minimumEntropy, std::string_view kind, std::string_view id,
                     AsciiWindows& ascii, Found& found) {
    if (!pattern) return;
    eachInLines(*pattern, shape, text, lower, hits, extraLines, ascii, [&](const Pattern::Match& match) {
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

// What \s takes in ASCII: ' ', '\t' to '\r'.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isQuote(char c) { return c == '"' || c == '\''; }

bool isOneOf(char c, std::string_view set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// Whether `word` stands in `bytes` at `at`. By hand: the words are a few bytes
// long, shorter than a call to memcmp costs.
bool holdsAt(std::string_view bytes, std::size_t at, std::string_view word) {
    if (at > bytes.size() || bytes.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (bytes[at + i] != word[i]) return false;
    return true;
}

// Where the separator after a name's end at `at` stands, if its value can
// follow: an optional quote and blanks, then one of `separators`.
std::optional<std::size_t> separatorAfter(std::string_view bytes, std::size_t at, std::string_view separators) {
    if (at < bytes.size() && isQuote(bytes[at])) ++at;
    while (at < bytes.size() && isBlank(bytes[at])) ++at;
    if (at < bytes.size() && isOneOf(bytes[at], separators)) return at;
    return std::nullopt;
}

// A place where one of a shape's names stands, and the separator after it.
struct NameAt {
    std::size_t start;
    std::size_t separator;
    bool operator<(const NameAt& other) const { return start < other.start; }
};

// The value of the match of `shape` at `name`, if one starts there: `bytes` is
// the lower-cased subject, ASCII from one byte before the name on, and ends
// where the subject does.
std::optional<TextRange> valueAt(const HeaderShape& shape, std::string_view bytes, NameAt name) {
    // Every name starts with a letter: \b asks for no word byte before it.
    if (name.start > 0) {
        const auto before = static_cast<unsigned char>(bytes[name.start - 1]);
        if (isAsciiLetter(before) || isAsciiDigit(before) || before == '_') return std::nullopt;
    }
    const auto blanksFrom = [&](std::size_t i) {
        while (i < bytes.size() && isBlank(bytes[i])) ++i;
        return i;
    };
    const auto quoteFrom = [&](std::size_t i) { return i < bytes.size() && isQuote(bytes[i]) ? i + 1 : i; };
    std::size_t i = quoteFrom(blanksFrom(name.separator + 1));
    if (!shape.schemes.empty()) {
        const auto scheme = std::find_if(shape.schemes.begin(), shape.schemes.end(),
                                         [&](std::string_view word) { return holdsAt(bytes, i, word); });
        if (scheme == shape.schemes.end()) return std::nullopt;
        const std::size_t after = i + scheme->size();
        i = blanksFrom(after);
        if (i == after) return std::nullopt;
    }
    std::size_t end = i;
    while (end < bytes.size() && shape.value[static_cast<unsigned char>(bytes[end])]) ++end;
    if (end - i < shape.shortest) return std::nullopt;
    return TextRange{i, end};
}

void eachInLines(const Pattern& pattern, const HeaderShape& shape, std::string_view text, const Lower& lower,
                 MarkerHits hits, int extraLines, AsciiWindows& ascii,
                 CallableRef<void(const Pattern::Match&)> onMatch) {
    const std::span<const TextMarker> markers = hits.markers;
    const std::size_t n = lower.size();
    std::vector<TextRange> windows;
    for (const std::vector<std::size_t>& places : hits.at) {
        std::size_t position = 0;
        for (const std::size_t hit : places) {
            if (hit < position) continue;
            TextRange window = lower.line(hit);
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
    const std::string_view bytes = lower.bytes();
    std::vector<NameAt> names;
    // Of the names that end with each marker, what comes before it.
    std::vector<std::vector<std::string_view>> endings;
    for (const TextMarker marker : markers) {
        std::vector<std::string_view>& heads = endings.emplace_back();
        const std::string_view marked = textOf(marker);
        for (const std::string_view name : shape.names)
            if (name.ends_with(marked)) heads.push_back(name.substr(0, name.size() - marked.size()));
    }
    Pattern::Match match;
    match.groups.resize(2);
    for (const TextRange& window : windows) {
        // In ASCII the caseless pattern reads its names as the lower-cased copy
        // does; other text may fold onto them (the Kelvin sign onto 'k'), and a
        // letter before the window may be a word character of its own.
        if (!ascii.holds(text, window) ||
            (window.start > 0 && static_cast<unsigned char>(text[window.start - 1]) >= 0x80)) {
            pattern.forEachMatch(text, window.start, window.end, each);
            continue;
        }
        // Each match ends its name with a marker, and an optional quote, blanks
        // and a separator follow: only where a name so ends can one start. No
        // match reads past the window, and no search does: each window would
        // otherwise search on up to a marker's next place, however far.
        const std::string_view subject = bytes.substr(0, window.end);
        names.clear();
        for (std::size_t m = 0; m < markers.size(); ++m) {
            const std::string_view marked = textOf(markers[m]);
            const std::size_t before = names.size();
            const std::vector<std::size_t>& places = hits.at[m];
            for (auto place = std::lower_bound(places.begin(), places.end(), window.start);
                 place != places.end() && *place + marked.size() <= window.end; ++place) {
                const std::size_t hit = *place;
                const std::size_t end = hit + marked.size();
                const std::optional<std::size_t> separator = separatorAfter(subject, end, shape.separators);
                if (!separator) continue;
                for (const std::string_view head : endings[m])
                    if (head.size() <= hit - window.start && holdsAt(subject, hit - head.size(), head))
                        names.push_back({hit - head.size(), *separator});
            }
            // Each marker's names come in order.
            std::inplace_merge(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(before), names.end());
        }
        // Leftmost first, each after the last one's end, as the regex's walk.
        std::size_t offset = window.start;
        for (const NameAt name : names) {
            if (name.start < offset) continue;
            const std::optional<TextRange> value = valueAt(shape, subject, name);
            if (!value) continue;
            match.groups[0] = TextRange{name.start, value->end};
            match.groups[1] = value;
            onMatch(match);
            offset = value->end;
        }
    }
}

} // namespace

void authHeaders(std::string_view text, const Lower& lower, Found& found) {
    const bool authorization = lower.contains(TextMarker::authorization);
    const bool apiKey = lower.contains(TextMarker::apiKey) || lower.contains(TextMarker::dashToken) ||
                        lower.contains(TextMarker::subscriptionKey);
    if (!authorization && !apiKey) return;
    // Every marker's places in one walk: a search for each walked a long text
    // once a marker. No marker overlaps itself, so those places are all there are.
    static constexpr std::array<TextMarker, 4> markers{TextMarker::authorization, TextMarker::apiKey,
                                                       TextMarker::dashToken, TextMarker::subscriptionKey};
    static_assert(std::none_of(markers.begin(), markers.end(), overlapsItself));
    std::array<std::vector<std::size_t>, markers.size()> places;
    lower.findEach(markers, places);
    const std::span<const TextMarker> all(markers);
    const std::span<const std::vector<std::size_t>> at(places);
    AsciiWindows ascii;
    if (authorization)
        addHeaderValues(authorizationPattern.get(), authorizationShape, text, lower, {all.first(1), at.first(1)}, 1,
                        2.5, "Authorization header", "mulvo.authorization", ascii, found);
    if (apiKey)
        addHeaderValues(apiKeyHeaderPattern.get(), apiKeyShape, text, lower, {all.subspan(1), at.subspan(1)}, 0, 3.0,
                        "API key", "mulvo.api-key-header", ascii, found);
}

} // namespace mulvo::Builtins
