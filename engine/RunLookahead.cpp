// Rewrites a regex so that each look-ahead shaped (?=(?-i)[R]{0,N}+[T]) or
// (?=(?-i)[R]{0,N}+(?![T])) is preceded by a numbered PCRE2 callout. At match time it then answers
// whether such a look-ahead must fail. withCallouts walks the regex, skipping escapes and classes
// whole, and gathers each distinct look-ahead into a shared list that gives it its number.
// calloutsAt confirms that the compiled pattern holds callouts at just the places recorded.
// Memo::fails measures runs of bytes the run class takes and the tail rejects, caching one run per
// check.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/RunLookahead.h"

#include <pcre2.h>

#include <algorithm>
#include <optional>

namespace mulvo {

namespace {

// Only a look-ahead starting with exactly these bytes is considered; the '[' it ends with opens
// the run class.
constexpr std::string_view opening = "(?=(?-i)[";

// The length of the class at text[at] == '[' up to its ']', or nothing where
// it holds what would be read otherwise on its own than in the regex: a nested
// POSIX class, quoting, and for a look-ahead's table blanks that (?xx) drops.
std::optional<std::size_t> classLength(std::string_view text, std::size_t at, bool blanks) {
    // A leading '^' and then one ']' belong to the class: "[^]a]" has length 5.
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '^') ++i;
    if (i < text.size() && text[i] == ']') ++i; // a first ']' is literal
    while (i < text.size()) {
        const char c = text[i];
        if (c == ']') return i + 1 - at;
        if (c == '[' || (!blanks && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))) return std::nullopt;
        if (c == '\\') {
            // A backslash at the end, or one starting \Q or \E, is refused; any other escape skips
            // the byte after it, so "\]" does not close the class.
            if (i + 1 >= text.size() || text[i + 1] == 'Q' || text[i + 1] == 'E') return std::nullopt;
            ++i;
        }
        ++i;
    }
    return std::nullopt;
}

// Which ASCII bytes `item` takes, compiled as the rules are.
std::optional<std::array<bool, 128>> asciiTaken(const std::string& item) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // A class that fails to compile leaves code null, so data stays null and nothing is returned.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(item.data()), item.size(), PCRE2_UTF | PCRE2_UCP,
                                     &error, &errorOffset, nullptr);
    pcre2_match_data* data = code ? pcre2_match_data_create_from_pattern(code, nullptr) : nullptr;
    std::optional<std::array<bool, 128>> taken;
    if (data) {
        taken.emplace();
        // Only the 128 ASCII bytes are tried, because in UTF mode a lone byte of 0x80 or more is
        // not valid UTF-8.
        for (std::size_t c = 0; c < taken->size(); ++c) {
            // Each byte is a one-byte subject matched anchored at its start, so taken means the
            // class alone matches that byte.
            const auto byte = static_cast<unsigned char>(c);
            (*taken)[c] = pcre2_match(code, &byte, 1, 0, PCRE2_ANCHORED, data, nullptr) >= 0;
        }
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return taken;
}

// The look-ahead at text[at], when it has one of the two shapes: its length and its check.
std::optional<std::pair<std::size_t, RunLookahead>> lookaheadAt(std::string_view text, std::size_t at) {
    if (text.substr(at, opening.size()) != opening) return std::nullopt;
    // i points at the '[' that opening ends with.
    std::size_t i = at + opening.size() - 1;
    const std::optional<std::size_t> run = classLength(text, i, false);
    if (!run) return std::nullopt;
    const std::string runClass(text.substr(i, *run));
    i += *run;
    if (text.substr(i, 3) != "{0,") return std::nullopt;
    i += 3;
    std::size_t bound = 0;
    const std::size_t digits = i;
    // At most six digits are read, so the bound stays below a million and cannot overflow.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 6)
        bound = bound * 10 + (text[i++] - '0');
    if (i == digits || text.substr(i, 2) != "}+") return std::nullopt;
    i += 2;
    // The tail is either "(?![T])", which sets negated and moves i onto its '[', or a class
    // starting right here.
    const bool negated = text.substr(i, 4) == "(?![";
    if (negated) i += 3;
    const std::optional<std::size_t> tail = text.substr(i, 1) == "[" ? classLength(text, i, false) : std::nullopt;
    if (!tail) return std::nullopt;
    const std::string tailClass(text.substr(i, *tail));
    i += *tail;
    if (negated) {
        if (text.substr(i, 1) != ")") return std::nullopt;
        ++i;
    }
    if (text.substr(i, 1) != ")") return std::nullopt;
    ++i;
    // Both classes are compiled case-sensitively, as the look-ahead's own (?-i) makes them.
    const auto runTaken = asciiTaken("(?-i)" + runClass);
    const auto tailTaken = asciiTaken("(?-i)" + tailClass);
    if (!runTaken || !tailTaken) return std::nullopt;
    // With run [a-z0-9] and tail (?![a-z]), pure holds only a-z: a digit can follow the run
    // without failing the look-ahead.
    RunLookahead check;
    check.bound = bound;
    // The full text is how withCallouts tells one look-ahead from another.
    check.text = std::string(text.substr(at, i - at));
    // After the run, (?![T]) ends it at a byte T does not take, [T] at one it takes.
    for (std::size_t c = 0; c < check.pure.size(); ++c) check.pure[c] = (*runTaken)[c] && (*tailTaken)[c] == negated;
    return std::pair{i - at, std::move(check)};
}

} // namespace

// On \Q anywhere, or a class that classLength refuses, the regex comes back unchanged with no
// callouts, since what follows could be misread.
RunLookahead::Rewritten RunLookahead::withCallouts(std::string_view regex, std::vector<RunLookahead>& found) {
    Rewritten out;
    std::size_t i = 0;
    while (i < regex.size()) {
        const char c = regex[i];
        std::size_t length = 1;
        if (c == '\\') {
            if (regex.substr(i, 2) == "\\Q") return {std::string(regex), {}};
            // An escape is copied as two bytes, so an escaped '[' or '(' is never taken as a class
            // or look-ahead; a trailing backslash is copied as one.
            length = std::min<std::size_t>(2, regex.size() - i);
        } else if (c == '[') {
            // Whole classes are skipped with blanks allowed, so a '(' inside one is never read as
            // a look-ahead.
            const std::optional<std::size_t> inside = classLength(regex, i, true);
            if (!inside) return {std::string(regex), {}};
            length = *inside;
        } else if (auto lookahead = lookaheadAt(regex, i)) {
            length = lookahead->first;
            auto known = std::find_if(found.begin(), found.end(),
                                      [&](const RunLookahead& check) { return check.text == lookahead->second.text; });
            // At most `most` distinct checks are kept, and a look-ahead beyond that is copied with
            // no callout. Because the list is shared, the same text in any regex passed with it
            // reuses its number.
            if (known == found.end() && found.size() < most)
                known = found.insert(found.end(), std::move(lookahead->second));
            if (known != found.end()) {
                // Numbers start at 1 because Memo::fails gives no verdict for 0; the recorded
                // offset is where the look-ahead begins, just after its callout.
                out.regex += "(?C" + std::to_string(known - found.begin() + 1) + ")";
                out.callouts.push_back(out.regex.size());
            }
        }
        out.regex += regex.substr(i, length);
        i += length;
    }
    return out;
}

// PCRE2 reports for each callout the pattern offset of the item after it, the same place
// withCallouts recorded. Sorted, these offsets must equal the list exactly, so a callout the regex
// wrote itself, or one placed elsewhere, gives false.
bool RunLookahead::calloutsAt(const pcre2_real_code_8* code, const std::vector<std::size_t>& callouts) {
    std::vector<std::size_t> seen;
    const auto note = [](pcre2_callout_enumerate_block* block, void* into) {
        static_cast<std::vector<std::size_t>*>(into)->push_back(block->pattern_position);
        return 0;
    };
    if (pcre2_callout_enumerate(code, note, &seen) != 0) return false;
    std::sort(seen.begin(), seen.end());
    return seen == callouts;
}

bool RunLookahead::Memo::fails(std::uint32_t number, std::string_view subject, std::size_t at) {
    // A number of 0 or past the checks gives no verdict: false lets the match go on to the
    // look-ahead itself.
    if (number == 0 || number > checks_.size()) return false;
    const RunLookahead& check = checks_[number - 1];
    Run& run = runs_[number - 1];
    // Off the run: keep the one measured for the hits to come.
    if (at >= subject.size() || static_cast<unsigned char>(subject[at]) >= check.pure.size() ||
        !check.pure[static_cast<unsigned char>(subject[at])])
        return false;
    // A new run is measured only when at lies outside the cached one; inside it, the cached end
    // still holds.
    if (at < run.start || at > run.end) {
        std::size_t end = at;
        while (end < subject.size()) {
            if (end == run.start) { // the rest of the run is known
                end = run.end;
                break;
            }
            const auto byte = static_cast<unsigned char>(subject[end]);
            if (byte >= check.pure.size() || !check.pure[byte]) break;
            ++end;
        }
        run = {at, end};
    }
    // More than bound pure bytes from at means the possessive run stops on a pure byte, which the
    // tail rejects. With bound 3 and a cached run from 0 to 6, at 2 gives 4 > 3 and fails, while
    // at 3 gives 3 and does not.
    return run.end - at > check.bound;
}

} // namespace mulvo
