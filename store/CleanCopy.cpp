/*
 * Builds placeholder names from secret kinds, makes the redacted copy of a text, and judges
 * whether enough text lies outside the secrets. Names are upper-cased with root-locale rules and
 * split into grapheme clusters. Letters and numbers are kept, joined by single underscores.
 */
#include "store/CleanCopy.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <vector>

#include "base/Unicode.h"

namespace mulvo::CleanCopy {

namespace {

std::string upper(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toUpper(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// A character is kept when it starts with a letter or a number of any script.
bool isLetterOrNumber(std::string_view character) {
    int32_t at = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), at, static_cast<int32_t>(character.size()), c);
    if (c < 0) return false;
    // Only the cluster's first code point decides; a byte sequence that is not UTF-8 counts as a
    // separator.
    return u_isUAlphabetic(c) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool fits(const TextRange& range, std::string_view text) {
    return range.start <= range.end && range.end <= text.size();
}

} // namespace

std::string placeholder(std::string_view kind) {
    std::string name;
    bool separator = false;
    const std::string upperKind = upper(kind);
    for (std::string_view character : Unicode::graphemes(upperKind)) {
        if (!isLetterOrNumber(character)) {
            separator = true;
            continue;
        }
        // A run of separators becomes one underscore, and leading or trailing ones become none: "
        // web-hook " gives "WEB_HOOK".
        if (separator && !name.empty()) name += '_';
        separator = false;
        name += character;
    }
    if (name.empty()) name = "SECRET";
    return "<" + name + ">";
}

std::string clean(std::string_view text, std::span<const SecretMatch> matches) {
    std::vector<const SecretMatch*> order;
    order.reserve(matches.size());
    for (const SecretMatch& match : matches) order.push_back(&match);
    // Sorting by latest start first means each replacement only shifts bytes after the ranges
    // still to come, so their offsets into text stay valid. Equal starts keep input order, so the
    // match listed earlier wins an overlap.
    std::stable_sort(order.begin(), order.end(),
                     [](const SecretMatch* a, const SecretMatch* b) { return a->range.start > b->range.start; });

    std::string out(text);
    std::vector<TextRange> replaced;
    for (const SecretMatch* match : order) {
        const TextRange& range = match->range;
        // An empty match hides nothing; inserting for it would shift a range that encloses it.
        if (!fits(range, text) || range.empty()) continue;
        const bool overlaps =
            std::any_of(replaced.begin(), replaced.end(), [&](const TextRange& done) { return done.overlaps(range); });
        if (overlaps) continue;
        replaced.push_back(range);
        out.replace(range.start, range.size(), placeholder(match->kind));
    }
    return out;
}

bool isMixed(std::string_view text, std::span<const SecretMatch> matches) {
    if (matches.empty()) return false;
    long long covered = 0;
    for (const SecretMatch& match : matches) {
        if (!fits(match.range, text)) continue;
        // Counts grapheme clusters, not bytes, for each match.
        covered += static_cast<long long>(Unicode::graphemeCount(text.substr(match.range.start, match.range.size())));
    }
    const auto total = static_cast<long long>(Unicode::graphemeCount(Unicode::trimSpaceAndLineBreaks(text)));
    // The text counts as mixed at 12 or more clusters outside the matches: 20 in all with 8
    // covered gives 12.
    return total - covered >= 12;
}

} // namespace mulvo::CleanCopy
