#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/TextRange.h"
#include "engine/CallableRef.h"
#include "engine/Pattern.h"

namespace mulvo {

// Where in a text the matches of a regex can start: no nearer than its
// required literal's lead before a place where one of the literal's texts occurs
// (see RequiredLiteral.h), and no later than that place. A literal without a
// bound on its lead still gives one: what comes before it is taken by a few
// one-character items, which cannot take some characters, so a match starts
// after the last of those before the text. The literal is worked out, and its
// search compiled, when first asked for. The regex text must outlive it.
class MatchStarts {
public:
    explicit MatchStarts(std::string_view regex) : regex_(regex) {}
    ~MatchStarts();
    MatchStarts(const MatchStarts&) = delete;
    MatchStarts& operator=(const MatchStarts&) = delete;

    // Fills `starts` with ranges of start offsets, in order and apart, outside of
    // which no match starts. False when the regex gives no such proof, or when
    // looking for the literal would not pay: its search stops at about as many
    // bytes as the regex's own (`regexStartBytes`, see Pattern::startBytes),
    // unless it looks for one character in either case, which PCRE2 does
    // vectorised, and the regex's does not.
    bool find(std::string_view text, std::vector<TextRange>& starts, std::size_t regexStartBytes = 256) const;

    // Where a keyword of the rule ends in a text: the offsets just past each.
    using KeywordEnds = CallableRef<void(std::string_view text, std::vector<std::size_t>& ends)>;
    // The most characters, in an ASCII text, from where a match starts to the end
    // of a keyword it holds: each of the literal's texts holds a keyword (as
    // `keywordEnds` finds them), or cannot occur in an ASCII text at all. None
    // without such proof. A regex with a leading run gets none: a windowed walk
    // would lose its quicker search for the rest, whose own reach bounds that
    // search instead (see Pattern::forEachMatchWithRestIn).
    static std::optional<std::size_t> keywordReach(std::string_view regex, KeywordEnds keywordEnds);
    // The windows of an ASCII text in which matches can start, given where the
    // rule's keywords end in it (in order) and the reach worked out above.
    static void nearKeywords(std::span<const std::size_t> ends, std::size_t reach, std::vector<TextRange>& starts);

private:
    void prepare() const;

    std::string_view regex_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<Pattern> texts_; // any of the literal's texts, in any case
    mutable std::optional<std::size_t> lead_;
    mutable std::size_t textStartBytes_ = 0; // of the texts' search, see Pattern::startBytes
    mutable std::size_t skipped_ = 0;        // at most, of a text before where its search starts
    // Without a lead: the bytes no item before the texts takes (ASCII only).
    mutable std::array<bool, 256> stops_{};
};

} // namespace mulvo
