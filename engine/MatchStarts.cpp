#include "engine/MatchStarts.h"

#include <algorithm>
#include <cstdio>

#include "base/Unicode.h"
#include "engine/RequiredLiteral.h"

namespace mulvo {

namespace {

// Texts less rare than this occur so often that looking for them costs more
// than the windows save.
constexpr double rarestUseful = 3;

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

} // namespace

MatchStarts::~MatchStarts() = default;

void MatchStarts::prepare() const {
    const std::optional<RequiredLiteral> literal = requiredLiteral(regex_);
    if (!literal || literal->rarity < rarestUseful) return;
    // Caseless finds every case of the texts, and more: more windows, never fewer.
    texts_ = Pattern::compile(alternation(literal->texts), Pattern::Options{.caseless = true});
    lead_ = literal->lead;
}

bool MatchStarts::find(std::string_view text, std::vector<TextRange>& starts, std::size_t regexStartBytes) const {
    std::call_once(once_, [this] { prepare(); });
    if (!texts_ || 2 * texts_->startBytes() > regexStartBytes) return false;
    starts.clear();
    // Walking the texts' non-overlapping occurrences, each window runs to the end
    // of its occurrence: one starting inside it needs no window of its own.
    texts_->forEachMatch(text, [&](const Pattern::Match& match) {
        const TextRange& hit = *match.groups[0];
        // Characters are at least a byte each: a window that reaches the last one
        // without the walk back is merged at once.
        if (!starts.empty() && (hit.start <= lead_ || hit.start - lead_ <= starts.back().end)) {
            starts.back().end = std::max(starts.back().end, hit.end);
            return true;
        }
        const std::size_t first = Unicode::charactersBefore(text, hit.start, lead_);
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
