#include "engine/MatchStarts.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/Unicode.h"
#include "engine/LeadingRun.h"
#include "engine/RequiredLiteral.h"

namespace mulvo {

namespace {

// The texts as one alternation that matches each of them literally.
std::string alternation(const std::vector<std::string>& texts) {
    std::string regex;
    for (const std::string& text : texts) {
        if (!regex.empty()) regex += '|';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                regex += c;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x{%02x}", byte);
                regex += escaped;
            }
        }
    }
    return regex;
}

// Sets stops[c] for each ASCII character c that none of the items takes. They
// are tried caseless: more is taken, never less, whatever case options they
// stood under. False when there is no such character.
bool findStops(const std::vector<std::string>& items, std::array<bool, 256>& stops) {
    std::string either;
    for (const std::string& item : items) either += (either.empty() ? "(?:" : "|(?:") + item + ')';
    const std::unique_ptr<Pattern> taken = Pattern::compile(either, Pattern::Options{.caseless = true});
    if (!taken) return false;
    bool any = false;
    for (std::size_t byte = 0; byte < 0x80; ++byte) {
        const char c = static_cast<char>(byte);
        stops[byte] = !taken->firstMatch(std::string_view(&c, 1), 0, 1);
        any = any || stops[byte];
    }
    return any;
}

// The texts looked for from one character they all hold, the characters before
// it in a lookbehind, and the most characters any text has before it.
struct SplitSearch {
    std::string regex;
    std::size_t skipped = 0;
};

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Caseless, k and s also match U+212A KELVIN SIGN and U+017F LONG S: a search
// for texts that start with either goes byte by byte, where from other ASCII
// characters PCRE2 finds the candidates vectorised. Such texts are looked for
// from the ASCII character other than k and s that they all hold nearest their
// starts.
std::optional<SplitSearch> splitSearch(const std::vector<std::string>& texts) {
    if (std::none_of(texts.begin(), texts.end(),
                     [](const std::string& text) { return text.starts_with('k') || text.starts_with('s'); })) {
        return std::nullopt;
    }
    std::optional<char> best;
    std::size_t bestSkipped = 0;
    for (const char c : texts.front()) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == 'k' || c == 's') continue;
        std::size_t skipped = 0;
        const bool held = std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
            const std::size_t at = text.find(c);
            if (at == std::string::npos) return false;
            skipped = std::max(skipped, characterCount(text.substr(0, at)));
            return true;
        });
        if (held && (!best || skipped < bestSkipped)) {
            best = c;
            bestSkipped = skipped;
        }
    }
    if (!best || bestSkipped == 0) return std::nullopt;
    SplitSearch split{"", bestSkipped};
    for (const std::string& text : texts) {
        const std::size_t at = text.find(*best);
        if (!split.regex.empty()) split.regex += '|';
        if (at > 0) split.regex += "(?<=" + alternation({text.substr(0, at)}) + ")";
        split.regex += alternation({text.substr(at)});
    }
    return split;
}

// Whether some character of `text` matches no ASCII character, in any case:
// then no ASCII text holds it. PCRE2 itself says which characters fold onto
// ASCII ones (U+212A KELVIN SIGN onto k, ...). Each character's answer is kept
// in `never` (none where it could not be told): the same characters come back
// in many texts.
using NeverInAscii = std::map<std::string, std::optional<bool>, std::less<>>;
bool neverInAscii(std::string_view text, NeverInAscii& never) {
    for (std::size_t at = 0, end = 0; at < text.size(); at = end) {
        end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        if (static_cast<unsigned char>(text[at]) < 0x80) continue;
        const auto [known, added] = never.try_emplace(std::string(text.substr(at, end - at)));
        if (added) {
            const std::unique_ptr<Pattern> one =
                Pattern::compile(alternation({known->first}), Pattern::Options{.caseless = true});
            // One walk over every ASCII character: its first use runs no JIT compiler.
            static const std::string ascii = [] {
                std::string all;
                for (int byte = 0; byte < 0x80; ++byte) all += static_cast<char>(byte);
                return all;
            }();
            if (one) known->second = !one->firstMatch(ascii, 0, ascii.size());
        }
        if (!known->second) return false;
        if (*known->second) return true;
    }
    return false;
}

} // namespace

std::optional<std::size_t> MatchStarts::keywordReach(std::string_view regex, KeywordEnds keywordEnds) {
    if (leadingRun(regex)) return std::nullopt;
    // Where the first keyword in a text ends, if it holds one, or 0 when no
    // ASCII text holds the text; none when neither.
    // Asked of each text again as the analysis weighs the sets it is in: kept.
    std::vector<std::size_t> ends;
    std::map<std::string, std::optional<std::size_t>, std::less<>> known;
    NeverInAscii never;
    const auto firstEnd = [&](const std::string& text) -> std::optional<std::size_t> {
        const auto [at, added] = known.try_emplace(text);
        if (!added) return at->second;
        if (!Unicode::isASCII(text)) {
            if (neverInAscii(text, never)) at->second = 0;
        } else {
            ends.clear();
            keywordEnds(text, ends);
            if (!ends.empty()) at->second = *std::min_element(ends.begin(), ends.end());
        }
        return at->second;
    };
    // Of the texts that each hold a keyword, the best.
    const std::optional<RequiredLiteral> literal = requiredLiteral(regex, [&](const std::vector<std::string>& texts) {
        return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) { return firstEnd(text); });
    });
    if (!literal || !literal->lead) return std::nullopt;
    // A match holds a text, in an ASCII text only in ASCII cases, and so each
    // keyword the walk finds in it: the first ends at most `reach` characters on.
    std::size_t reach = 0;
    for (const std::string& text : literal->texts) reach = std::max(reach, firstEnd(text).value_or(0));
    return *literal->lead + reach;
}

void MatchStarts::nearKeywords(std::span<const std::size_t> ends, std::size_t reach, std::vector<TextRange>& starts) {
    starts.clear();
    for (const std::size_t end : ends) {
        // A match starts before the keyword's end, and no more than `reach` before it.
        const std::size_t first = end > reach ? end - reach : 0;
        if (!starts.empty() && first <= starts.back().end) {
            starts.back().end = std::max(starts.back().end, end);
        } else {
            starts.push_back({first, end});
        }
    }
}

MatchStarts::~MatchStarts() = default;

void MatchStarts::prepare() const {
    const std::optional<RequiredLiteral> literal = requiredLiteral(regex_);
    if (!literal || literal->rarity < usefulRarity) return;
    if (!literal->lead && !findStops(literal->before, stops_)) return;
    // Caseless finds every case of the texts, and more: more windows, never fewer.
    const Pattern::Options caseless{.caseless = true};
    texts_ = Pattern::compile(alternation(literal->texts), caseless);
    if (!texts_) return;
    // Found from a later character, occurrences may overlap, which only adds
    // windows; each window reaches back as far as the longest text before it.
    if (std::optional<SplitSearch> split = splitSearch(literal->texts)) {
        std::unique_ptr<Pattern> later = Pattern::compile(split->regex, caseless);
        if (later && later->startBytes() <= 2) {
            texts_ = std::move(later);
            skipped_ = split->skipped;
        }
    }
    textStartBytes_ = texts_->startBytes();
    // A bound before the texts holds before the skipped characters.
    if (literal->lead) lead_ = *literal->lead + skipped_;
}

bool MatchStarts::find(std::string_view text, std::vector<TextRange>& starts, std::size_t regexStartBytes) const {
    std::call_once(once_, [this] { prepare(); });
    if (!texts_) return false;
    // Worth it where the texts' search stops at far fewer bytes than the regex's,
    // or where it is vectorised and the regex's is not.
    if (2 * textStartBytes_ > regexStartBytes && !(textStartBytes_ <= 2 && regexStartBytes > 2)) return false;
    starts.clear();
    // Walking the texts' non-overlapping occurrences, each window runs to the end
    // of its occurrence: one starting inside it needs no window of its own.
    texts_->forEachMatch(text, [&](const Pattern::Match& match) {
        const TextRange& hit = *match.groups[0];
        if (!lead_) {
            // Back over the skipped characters, then to the last character no item
            // takes, or to the last window.
            const std::size_t floor = starts.empty() ? 0 : starts.back().end;
            std::size_t first = skipped_ ? Unicode::charactersBefore(text, hit.start, skipped_, floor) : hit.start;
            while (first > floor && !stops_[static_cast<unsigned char>(text[first - 1])]) --first;
            if (!starts.empty() && first == floor) {
                starts.back().end = std::max(starts.back().end, hit.end);
            } else {
                starts.push_back({first, hit.end});
            }
            return true;
        }
        const std::size_t lead = *lead_;
        // Characters are at least a byte each: a window that reaches the last one
        // without the walk back is merged at once.
        if (!starts.empty() && (hit.start <= lead || hit.start - lead <= starts.back().end)) {
            starts.back().end = std::max(starts.back().end, hit.end);
            return true;
        }
        const std::size_t first = Unicode::charactersBefore(text, hit.start, lead);
        if (!starts.empty() && first <= starts.back().end) {
            starts.back().end = std::max(starts.back().end, hit.end);
        } else {
            starts.push_back({first, hit.end});
        }
        return true;
    });
    return true;
}

} // namespace mulvo
