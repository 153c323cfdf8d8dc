#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CallableRef.h"

namespace mulvo {

// Texts one of which every match of a regex holds: `mysql|mariadb` in
// `\b(?:mysql|mariadb)\s+-p(\S+)`. Knowing them, and how far into a match the
// text may begin, a search of a long text need only try the start positions
// near where one of them occurs.
constexpr double usefulRarity = 3;

struct RequiredLiteral {
    // ASCII letters in lower case; a match holds one of them in any case.
    std::vector<std::string> texts;
    // The most characters a match may have before the text it holds; none when
    // there is no bound.
    std::optional<std::size_t> lead = 0;
    // How seldom the texts may be expected in ordinary text: about a point for
    // each letter and two for any other character of the shortest, less a point
    // for each doubling of their number. Below `usefulRarity` they are found so
    // often that looking for them costs more than it saves.
    double rarity = 0;
    // Regexes for the one-character items that may take those characters: each
    // character before the text is one of them.
    std::vector<std::string> before;
};

// The literal texts of a regex (PCRE2 syntax, UTF), proven from its parts:
// texts rare enough to look for before others; then texts with a bounded lead;
// then the rarest, the nearest. Absent when no
// such texts exist, or when the regex uses something not worth reasoning about (back references,
// recursion, conditionals, \K, \G, \R, backtracking verbs, ...): the caller then
// searches the whole text.
std::optional<RequiredLiteral> requiredLiteral(std::string_view regex);
// The same, of the texts `accept` takes: whether each of a set of texts is
// held by something the caller looks for, so that any union of taken sets is
// taken too.
using TextsCheck = CallableRef<bool(const std::vector<std::string>& texts)>;
std::optional<RequiredLiteral> requiredLiteral(std::string_view regex, TextsCheck accept);

} // namespace mulvo
