#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KeywordAutomaton.h"
#include "engine/MatchStarts.h"
#include "engine/Pattern.h"
#include "base/TextRange.h"

// A regex's matches found by the whole walk and by the walk that tries only the
// starts its required literal allows: a wrong literal makes them differ.
namespace mulvo::test {

using Walk = std::vector<std::vector<std::optional<TextRange>>>;

// The groups of every match one way of walking finds.
template <typename Walker>
Walk collected(Walker walker) {
    Walk out;
    walker([&](const Pattern::Match& match) {
        out.push_back(match.groups);
        return true;
    });
    return out;
}

inline Walk wholeWalk(const Pattern& pattern, std::string_view text, std::size_t from = 0) {
    return collected([&](const auto& onMatch) { pattern.forEachMatch(text, from, text.size(), onMatch); });
}

inline Walk windowedWalk(const Pattern& pattern, std::string_view text, std::size_t from,
                         const std::vector<TextRange>& starts) {
    return collected([&](const auto& onMatch) { pattern.forEachMatchStartingIn(text, from, starts, onMatch); });
}

// The walk that searches a leading run's rest only within `restStarts`.
inline Walk restWindowedWalk(const Pattern& pattern, std::string_view text, std::size_t from,
                             const std::vector<TextRange>& restStarts) {
    return collected([&](const auto& onMatch) { pattern.forEachMatchWithRestIn(text, from, restStarts, onMatch); });
}

// The windowed walk's matches, or nothing when the regex gives no windows. The
// start bytes are not weighed: a regex whose own search is quick still has its
// literal checked.
inline std::optional<Walk> windowedWalk(const Pattern& pattern, const MatchStarts& starts, std::string_view text) {
    std::vector<TextRange> windows;
    if (!starts.find(text, windows, 512)) return std::nullopt;
    return windowedWalk(pattern, text, 0, windows);
}

// One rule's keywords, and where they end in a text, as the scanner's walk finds them.
inline KeywordAutomaton automatonOf(const std::vector<std::string>& keywords) {
    KeywordAutomaton::Words words;
    for (const std::string& keyword : keywords) words.emplace_back(keyword, 0);
    return KeywordAutomaton(words);
}

inline std::vector<std::size_t> keywordEnds(const KeywordAutomaton& automaton, std::string_view text) {
    std::vector<bool> flags(1, false);
    std::vector<std::int32_t> marked;
    std::vector<KeywordAutomaton::Hit> hits;
    automaton.mark(text, flags, marked, {true}, hits);
    std::vector<std::size_t> ends;
    for (const KeywordAutomaton::Hit& hit : hits) ends.push_back(hit.end);
    return ends;
}

} // namespace mulvo::test
