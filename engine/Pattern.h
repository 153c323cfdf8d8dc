#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextRange.h"
#include "engine/CallableRef.h"

namespace mulvo {

// A compiled PCRE2 pattern (UTF, UCP, NEWLINE_ANY; no multiline, so ^ and $
// anchor the whole subject). The interpreter runs its first walk over a short
// subject; later walks run JIT code where available. Immutable in behaviour and
// safe to match from several threads at once; every match walk uses its own match
// data. Matching is bounded by a match limit and a depth limit (and the JIT
// stack): a walk that hits one ends there, as if nothing further matched.
// Subjects must be valid UTF-8; an invalid one matches nothing.
class Pattern {
public:
    static constexpr std::uint32_t matchLimit = 1'000'000;
    static constexpr std::uint32_t depthLimit = 100'000;

    // While alive, matches on this thread over subjects inside `text` skip PCRE2's
    // own UTF-8 check: the caller has checked the text once. A caller that has
    // found it all ASCII says so, and the JIT code for such subjects runs.
    class CheckedText {
    public:
        explicit CheckedText(std::string_view text, bool ascii = false);
        ~CheckedText();
        CheckedText(const CheckedText&) = delete;
        CheckedText& operator=(const CheckedText&) = delete;

    private:
        std::string_view previous_;
        bool previousAscii_;
    };

    struct Options {
        bool caseless = false;
    };

    // One match: groups[0] is the whole match; a group that did not take part is nullopt.
    struct Match {
        std::vector<std::optional<TextRange>> groups;
    };

    // Null when the pattern does not compile.
    static std::unique_ptr<Pattern> compile(std::string_view regex, Options options);
    static std::unique_ptr<Pattern> compile(std::string_view regex) { return compile(regex, Options{}); }
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Calls onMatch for each non-overlapping match in subject[from, to), left to
    // right; offsets are into subject. Returning false from onMatch stops the walk.
    void forEachMatch(std::string_view subject, std::size_t from, std::size_t to,
                      CallableRef<bool(const Match&)> onMatch) const;
    void forEachMatch(std::string_view subject, CallableRef<bool(const Match&)> onMatch) const {
        forEachMatch(subject, 0, subject.size(), onMatch);
    }
    // The same matches as forEachMatch(subject, from, subject.size(), onMatch) for
    // a caller that knows none starts outside `starts` (ranges of start offsets,
    // in order and apart): only those offsets are tried.
    void forEachMatchStartingIn(std::string_view subject, std::size_t from, const std::vector<TextRange>& starts,
                                CallableRef<bool(const Match&)> onMatch) const;
    // For a regex that starts with a leading run (see LeadingRun.h): the same
    // matches as forEachMatch(subject, from, subject.size(), onMatch) for a caller
    // that knows no match of the rest starts outside `restStarts` (ranges of start
    // offsets, in order and apart); the rest is searched only there. Any other
    // pattern walks the whole subject.
    void forEachMatchWithRestIn(std::string_view subject, std::size_t from, const std::vector<TextRange>& restStarts,
                                CallableRef<bool(const Match&)> onMatch) const;
    std::optional<Match> firstMatch(std::string_view subject, std::size_t from, std::size_t to) const;

    std::size_t groupCount() const;
    // How many byte values a search takes as a candidate start (at most 256):
    // PCRE2 skips the other bytes quickly. With a leading run, those of the rest.
    std::size_t startBytes() const;
    // Whether that search first looks for a byte every match holds further on
    // (PCRE2's required code unit). The look runs from each search's start to
    // that byte or the subject's end, whatever the offset limit: searched in
    // many windows, a text without the byte is read again for each.
    bool looksAhead() const;

private:
    struct Impl;
    explicit Pattern(std::unique_ptr<Impl> impl);
    // `starts` bounds where the whole regex's matches start, `restStarts` where the rest's do.
    void walk(std::string_view subject, std::size_t from, std::size_t to, const std::vector<TextRange>* starts,
              const std::vector<TextRange>* restStarts, CallableRef<bool(const Match&)> onMatch) const;
    std::unique_ptr<Impl> impl_;
};

// A pattern compiled when first asked for, once, on whichever thread asks first:
// most texts need few of the patterns, and a one-shot caller should not pay for
// the others. The regex text must outlive it. Constant-initialised, so a
// detector's pattern can be a namespace-scope `constinit` object.
class LazyPattern {
public:
    constexpr explicit LazyPattern(std::string_view regex, Pattern::Options options = {})
        : regex_(regex),
          options_(options) {}
    LazyPattern(const LazyPattern&) = delete;
    LazyPattern& operator=(const LazyPattern&) = delete;

    // Null when the regex does not compile.
    const Pattern* get() const;

private:
    std::string_view regex_;
    Pattern::Options options_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<Pattern> pattern_;
};

// The secret's range within a match: the capture-group choice shared by rule
// patterns and built-in provider patterns. Absent when the chosen range is empty.
std::optional<TextRange> secretRange(const Pattern::Match& match, int group);

} // namespace mulvo
