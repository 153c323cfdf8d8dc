#include "engine/MatchStarts.h"

#include <algorithm>
#include <cstdio>

#include "base/Unicode.h"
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

// Letters a caseless search also takes as a non-ASCII one (K as U+212A KELVIN
// SIGN, s as U+017F LONG S): a search that starts with one goes byte by byte
// over three start bytes, where any other character in either case is two,
// which PCRE2 looks for vectorised.
bool foldsBeyondASCII(char c) { return c == 'k' || c == 's'; }

} // namespace

MatchStarts::~MatchStarts() = default;

void MatchStarts::prepare() const {
    const std::optional<RequiredLiteral> literal = requiredLiteral(regex_);
    if (!literal || literal->rarity < usefulRarity) return;
    if (!literal->lead && !findStops(literal->before, stops_)) return;
    // Caseless finds every case of the texts, and more: more windows, never fewer.
    std::string search = alternation(literal->texts);
    // One text is looked for from its first character that is not such a letter,
    // the ones before it in a lookbehind. Its occurrences may then overlap, which
    // only adds windows.
    if (literal->texts.size() == 1) {
        const std::string& text = literal->texts.front();
        const std::size_t skipped = std::find_if_not(text.begin(), text.end(), foldsBeyondASCII) - text.begin();
        if (skipped > 0 && skipped < text.size()) {
            search = "(?<=" + alternation({text.substr(0, skipped)}) + ")" + alternation({text.substr(skipped)});
            skipped_ = skipped;
        }
    }
    texts_ = Pattern::compile(search, Pattern::Options{.caseless = true});
    if (texts_) textStartBytes_ = texts_->startBytes();
    // A bound before the text holds before what is looked for with the skipped letters.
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
            // Back over the skipped letters, then to the last character no item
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
