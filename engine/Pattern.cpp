#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/Pattern.h"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "base/Unicode.h"
#include "engine/LeadingRun.h"
#include "engine/RunLookahead.h"
#include "engine/SecondUse.h"

namespace mulvo {

namespace {

thread_local std::string_view checkedText;
thread_local bool checkedAscii = false;

bool insideCheckedText(std::string_view subject) {
    const char* begin = checkedText.data();
    return begin != nullptr && subject.data() >= begin && subject.data() + subject.size() <= begin + checkedText.size();
}

// What a thread keeps for its walks: the match context with the limits and a
// JIT stack larger than the default, and the match data of finished walks.
struct ThreadState {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;
    std::vector<pcre2_match_data*> idle;

    ThreadState() {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, Pattern::matchLimit);
        pcre2_set_depth_limit(context, Pattern::depthLimit);
        jitStack = pcre2_jit_stack_create(PCRE2_SIZE{32} * 1024, PCRE2_SIZE{1024} * 1024, nullptr);
        if (jitStack) pcre2_jit_stack_assign(context, nullptr, jitStack);
    }
    ~ThreadState() {
        for (pcre2_match_data* data : idle) pcre2_match_data_free(data);
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
    }
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;
};

ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

// Each walk owns its match data, so a handler may run other patterns meanwhile.
// Freed match data waits on the thread for the next walk: most walks are over
// short texts, where creating it costs as much as the search.
class MatchData {
public:
    MatchData(ThreadState& thread, std::uint32_t pairs) : idle_(thread.idle) {
        if (!idle_.empty()) {
            data = idle_.back();
            idle_.pop_back();
            if (pcre2_get_ovector_count(data) >= pairs) return;
            pcre2_match_data_free(data);
        }
        data = pcre2_match_data_create(std::max<std::uint32_t>(pairs, 16), nullptr);
    }
    ~MatchData() {
        if (data) idle_.push_back(data);
    }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;

    pcre2_match_data* data = nullptr;

private:
    std::vector<pcre2_match_data*>& idle_;
};

std::size_t nextCodePoint(std::string_view subject, std::size_t at) {
    ++at;
    while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// One regex compiled: the code the interpreter runs, and the JIT code compiled
// into a copy, so that matches in flight on the interpreted code are never
// disturbed. Without JIT support the interpreter runs every walk, under the
// same limits.
struct Code {
    pcre2_code* interpreted = nullptr;
    pcre2_code* jitted = nullptr;

    Code() = default;
    ~Code() {
        pcre2_code_free(jitted);
        pcre2_code_free(interpreted);
    }
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;

    void compileJit() {
        if (!interpreted) return;
        pcre2_code* copy = pcre2_code_copy(interpreted);
        if (copy && pcre2_jit_compile(copy, PCRE2_JIT_COMPLETE) == 0) {
            jitted = copy;
        } else {
            pcre2_code_free(copy);
        }
    }
};

// pcre2_match, through the JIT code's own entry where it may be: that skips the
// checks of the arguments, which a walk keeps within bounds, and of the UTF-8,
// which the walk's first match has done. It takes no options but those that
// flags carry here, except anchoring, which only the interpreter does.
int search(const pcre2_code* code, bool jitted, std::string_view subject, std::size_t from, std::uint32_t flags,
           pcre2_match_data* data, pcre2_match_context* context) {
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    if (jitted && flags == PCRE2_NO_UTF_CHECK && from <= subject.size())
        return pcre2_jit_match(code, bytes, subject.size(), from, 0, data, context);
    return pcre2_match(code, bytes, subject.size(), from, flags, data, context);
}

// Without `ucp`, \d, \s, \w, \b and the POSIX classes go by PCRE2's ASCII
// tables, at a fraction of the cost of a Unicode property lookup per character.
// On ASCII characters they take just what they take with it, but for caseless
// [:lower:] and [:upper:].
pcre2_code* compiledCode(std::string_view regex, Pattern::Options options, bool ucp = true, bool utf = true) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context) return nullptr;
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    // The offset limit bounds where a windowed walk's matches may start.
    std::uint32_t flags = PCRE2_USE_OFFSET_LIMIT | (utf ? PCRE2_UTF : 0) | (ucp ? PCRE2_UCP : 0);
    if (options.caseless) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex.data()), regex.size(), flags, &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    return code;
}

std::uint32_t captureCount(const pcre2_code* code) {
    std::uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    return groups;
}

std::size_t startByteCount(const pcre2_code* code) {
    std::uint32_t type = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type);
    if (type != 0) return 2; // one code unit, maybe in either case, or a line start
    const std::uint8_t* bitmap = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &bitmap);
    if (!bitmap) return 256;
    std::size_t count = 0;
    for (std::size_t i = 0; i < 32; ++i) count += static_cast<std::size_t>(std::popcount(bitmap[i]));
    return count;
}

// Sets stops[c] for each ASCII character c that `item` does not match.
void findRunStops(const std::string& item, Pattern::Options options, std::array<bool, 128>& stops) {
    pcre2_code* code = compiledCode(item, options);
    pcre2_match_data* data = code ? pcre2_match_data_create_from_pattern(code, nullptr) : nullptr;
    if (data) {
        for (std::size_t c = 0; c < stops.size(); ++c) {
            const auto byte = static_cast<unsigned char>(c);
            stops[c] = pcre2_match(code, &byte, 1, 0, PCRE2_ANCHORED, data, nullptr) < 0;
        }
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
}

// Where a match of the whole can start at the earliest, given where the rest
// matched: its leading run takes at most `reach` characters, none before
// `floor`, and only characters the run can take, so it cannot reach back over
// a stop. One walk back counts the characters and looks for stops: the bytes
// of a multi-byte character are never stops.
std::size_t runStart(std::string_view subject, std::size_t floor, std::size_t restStart, std::size_t reach,
                     const std::array<bool, 128>& stops) {
    std::size_t at = restStart;
    for (std::size_t taken = 0; taken < reach && at > floor; ++taken) {
        const auto byte = static_cast<unsigned char>(subject[at - 1]);
        if (byte < stops.size() && stops[byte]) return at;
        --at;
        while (at > floor && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

// The regex with its run look-aheads called out (see RunLookahead.h), or as
// written where the callouts would not land where they were put. `compiled`
// is the text compiled, with its callouts' places.
pcre2_code* compiledWithCallouts(std::string_view regex, Pattern::Options options, std::vector<RunLookahead>& runs,
                                 RunLookahead::Rewritten& compiled) {
    std::vector<RunLookahead> found = runs;
    RunLookahead::Rewritten rewritten = RunLookahead::withCallouts(regex, found);
    if (!rewritten.callouts.empty()) {
        pcre2_code* code = compiledCode(rewritten.regex, options);
        if (code && RunLookahead::calloutsAt(code, rewritten.callouts)) {
            runs = std::move(found);
            compiled = std::move(rewritten);
            return code;
        }
        pcre2_code_free(code);
    }
    compiled = {std::string(regex), {}};
    return compiledCode(regex, options);
}

int runCallout(pcre2_callout_block* block, void* memo) {
    const std::string_view subject(reinterpret_cast<const char*>(block->subject), block->subject_length);
    return static_cast<RunLookahead::Memo*>(memo)->fails(block->callout_number, subject, block->current_position) ? 1
                                                                                                                  : 0;
}

} // namespace

// The whole regex and, when it starts with an optional run, the rest without
// that run (see LeadingRun.h). Both go over to JIT code together.
struct Pattern::Impl {
    Code whole;
    Code rest;             // none without a leading run
    std::size_t reach = 0; // how far the leading run reaches, in characters
    std::string runItem;   // a regex for one character of the leading run
    Options options;
    // The ASCII characters the leading run cannot take: it never reaches back
    // over one. Worked out along with the JIT code; all false until then.
    std::array<bool, 128> runStops{};
    std::vector<RunLookahead> runs; // the look-aheads both codes call out
    std::uint32_t groups = 0;
    std::uint32_t minLength = 0;  // in characters, so never more bytes
    std::size_t startBytes = 256; // of the search that finds where to look
    bool looksAhead = false;      // that search looks ahead for a byte each match needs
    SecondUse jit;
    // The JIT code, built on first need: for subjects all ASCII, both codes
    // compiled again without UCP, which run quicker and match alike there;
    // otherwise, or where those would not be the same regex, the codes as they are.
    RunLookahead::Rewritten wholeText, restText; // what the codes were compiled from
    Code asciiWhole, asciiRest;
    std::once_flag unicodeOnce, asciiOnce;

    struct Jitted {
        const pcre2_code* whole = nullptr;
        const pcre2_code* rest = nullptr;
    };
    Jitted jitted(bool ascii) {
        if (ascii) {
            std::call_once(asciiOnce, [this] {
                compileAscii(asciiWhole, wholeText);
                if (rest.interpreted) compileAscii(asciiRest, restText);
            });
            if (asciiWhole.jitted && (asciiRest.jitted || !rest.interpreted))
                return {asciiWhole.jitted, asciiRest.jitted};
        }
        std::call_once(unicodeOnce, [this] {
            whole.compileJit();
            rest.compileJit();
        });
        return {whole.jitted, rest.jitted};
    }

    void compileAscii(Code& ascii, const RunLookahead::Rewritten& text) const {
        // Caseless, UCP's [:lower:] and [:upper:] take only their own case.
        if (text.regex.find("lower:]") != std::string::npos || text.regex.find("upper:]") != std::string::npos) return;
        pcre2_code* code = Unicode::isASCII(text.regex) ? compiledCode(text.regex, options, false, false) : nullptr;
        if (!code) code = compiledCode(text.regex, options, false);
        // Only ever run as JIT code: compiled in place, with no interpreted copy kept.
        if (code && captureCount(code) == groups &&
            (text.callouts.empty() || RunLookahead::calloutsAt(code, text.callouts)) &&
            pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0) {
            ascii.jitted = code;
        } else {
            pcre2_code_free(code);
        }
    }
};

Pattern::CheckedText::CheckedText(std::string_view text, bool ascii)
    : previous_(checkedText),
      previousAscii_(checkedAscii) {
    checkedText = text;
    checkedAscii = ascii;
}
Pattern::CheckedText::~CheckedText() {
    checkedText = previous_;
    checkedAscii = previousAscii_;
}

Pattern::Pattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pattern::~Pattern() = default;

std::unique_ptr<Pattern> Pattern::compile(std::string_view regex, Options options) {
    auto impl = std::make_unique<Impl>();
    pcre2_code* whole = compiledWithCallouts(regex, options, impl->runs, impl->wholeText);
    if (!whole) return nullptr;
    impl->whole.interpreted = whole;
    impl->groups = captureCount(whole);
    impl->options = options;
    pcre2_pattern_info(whole, PCRE2_INFO_MINLENGTH, &impl->minLength);
    if (const std::optional<LeadingRun> run = leadingRun(regex)) {
        // The rest finds no run look-ahead the whole did not: their numbers agree.
        RunLookahead::Rewritten restText{run->rest, {}};
        pcre2_code* rest = impl->runs.empty() ? compiledCode(run->rest, options)
                                              : compiledWithCallouts(run->rest, options, impl->runs, restText);
        // Group numbers must agree, or the rest is not the same regex.
        if (rest && captureCount(rest) == impl->groups) {
            impl->rest.interpreted = rest;
            impl->restText = std::move(restText);
            impl->reach = run->reach;
            impl->runItem = run->item;
        } else {
            pcre2_code_free(rest);
        }
    }
    const pcre2_code* searched = impl->rest.interpreted ? impl->rest.interpreted : whole;
    impl->startBytes = startByteCount(searched);
    std::uint32_t lastUnit = 0;
    pcre2_pattern_info(searched, PCRE2_INFO_LASTCODETYPE, &lastUnit);
    impl->looksAhead = lastUnit != 0;
    return std::unique_ptr<Pattern>(new Pattern(std::move(impl)));
}

std::size_t Pattern::groupCount() const { return impl_->groups; }

std::size_t Pattern::startBytes() const { return impl_->startBytes; }

bool Pattern::looksAhead() const { return impl_->looksAhead; }

void Pattern::forEachMatch(std::string_view subject, std::size_t from, std::size_t to,
                           CallableRef<bool(const Match&)> onMatch) const {
    walk(subject, from, to, nullptr, nullptr, onMatch);
}

void Pattern::forEachMatchStartingIn(std::string_view subject, std::size_t from, const std::vector<TextRange>& starts,
                                     CallableRef<bool(const Match&)> onMatch) const {
    // A pattern that can match empty steps on by itself after each empty match:
    // that walk stays unwindowed.
    walk(subject, from, subject.size(), impl_->minLength > 0 ? &starts : nullptr, nullptr, onMatch);
}

void Pattern::forEachMatchWithRestIn(std::string_view subject, std::size_t from,
                                     const std::vector<TextRange>& restStarts,
                                     CallableRef<bool(const Match&)> onMatch) const {
    walk(subject, from, subject.size(), nullptr, impl_->minLength > 0 ? &restStarts : nullptr, onMatch);
}

void Pattern::walk(std::string_view subject, std::size_t from, std::size_t to, const std::vector<TextRange>* starts,
                   const std::vector<TextRange>* restStarts, CallableRef<bool(const Match&)> onMatch) const {
    if (to > subject.size()) to = subject.size();
    if (from > to) return;
    const std::string_view bounded = subject.substr(0, to);
    Impl& impl = *impl_;
    ThreadState& thread = threadState();
    MatchData owned(thread, impl.groups + 1);
    pcre2_match_data* data = owned.data;
    if (!data) return;
    const bool jit = impl.jit.built(to - from, [&impl] {
        if (impl.rest.interpreted) findRunStops(impl.runItem, impl.options, impl.runStops);
    });
    // PCRE2 checks the UTF-8 from the start offset on; once checked, later calls skip it.
    const bool checked = insideCheckedText(bounded);
    const Impl::Jitted jitted = jit ? impl.jitted(checked && checkedAscii) : Impl::Jitted{};
    const pcre2_code* code = jitted.whole ? jitted.whole : impl.whole.interpreted;
    const pcre2_code* rest = jitted.rest ? jitted.rest : impl.rest.interpreted;
    const bool codeJitted = jitted.whole != nullptr;
    const bool restJitted = jitted.rest != nullptr;
    // Before the JIT code the stops may still be worked out on another thread:
    // none are known, and the run may reach back its whole length.
    static constexpr std::array<bool, 128> noStops{};
    const std::array<bool, 128>& runStops = jit ? impl.runStops : noStops;
    std::uint32_t checkFlag = checked ? PCRE2_NO_UTF_CHECK : 0;
    std::size_t offset = from;
    std::uint32_t retryFlags = 0;
    Match match;
    RunLookahead::Memo memo(impl.runs);
    const auto setCallout = [&] { pcre2_set_callout(thread.context, impl.runs.empty() ? nullptr : runCallout, &memo); };
    // A walk that starts again further on (after a rejected match) skips the
    // windows before its start at once.
    const std::vector<TextRange>* windows = starts ? starts : restStarts;
    std::size_t window = 0;
    if (windows) {
        window = static_cast<std::size_t>(
            std::partition_point(windows->begin(), windows->end(),
                                 [from](const TextRange& range) { return range.end <= from; }) -
            windows->begin());
    }
    // The first match of the rest from offset on: within the windows when they are known.
    const auto searchRest = [&] {
        if (!restStarts) {
            pcre2_set_offset_limit(thread.context, PCRE2_UNSET);
            setCallout();
            return search(rest, restJitted, bounded, offset, checkFlag, data, thread.context);
        }
        for (; window < restStarts->size(); ++window) {
            const TextRange& range = (*restStarts)[window];
            if (range.end <= offset) continue;
            pcre2_set_offset_limit(thread.context, range.end - 1);
            setCallout();
            const int found =
                search(rest, restJitted, bounded, std::max(offset, range.start), checkFlag, data, thread.context);
            checkFlag = PCRE2_NO_UTF_CHECK;
            if (found != PCRE2_ERROR_NOMATCH) return found;
        }
        return PCRE2_ERROR_NOMATCH;
    };
    while (offset <= bounded.size()) {
        if (bounded.size() - offset < impl.minLength) return;
        std::size_t searchFrom = offset;
        // No start after the limit is tried (PCRE2_UNSET: none).
        PCRE2_SIZE startLimit = PCRE2_UNSET;
        if (starts) {
            while (window < starts->size() && (*starts)[window].end <= offset) ++window;
            if (window == starts->size()) return;
            searchFrom = std::max(offset, (*starts)[window].start);
            startLimit = (*starts)[window].end - 1;
        } else if (rest && retryFlags == 0) {
            // No match of the whole starts more than `reach` characters before the
            // first match of the rest; no match of the rest, none of the whole.
            const int found = searchRest();
            checkFlag = PCRE2_NO_UTF_CHECK;
            if (found == PCRE2_ERROR_NOMATCH) return;
            // On a limit or any other failure the whole regex searches on its own.
            if (found > 0) {
                const std::size_t restStart = pcre2_get_ovector_pointer(data)[0];
                searchFrom = runStart(bounded, offset, restStart, impl.reach, runStops);
            }
        }
        // Set before every match: a handler's own walks share the context.
        pcre2_set_offset_limit(thread.context, startLimit);
        setCallout();
        const int rc = search(code, codeJitted, bounded, searchFrom, retryFlags | checkFlag, data, thread.context);
        checkFlag = PCRE2_NO_UTF_CHECK;
        if (rc == PCRE2_ERROR_NOMATCH && starts) {
            // Nothing starts in this window: on to the next.
            offset = std::max(offset, (*starts)[window].end);
            continue;
        }
        if (rc == PCRE2_ERROR_NOMATCH && retryFlags != 0) {
            // No non-empty match at the spot of an empty one: step one character
            // on; with any-newline a CR LF pair is one line end, never split.
            if (offset >= bounded.size()) return;
            const bool crlf = bounded[offset] == '\r' && offset + 1 < bounded.size() && bounded[offset + 1] == '\n';
            offset = crlf ? offset + 2 : nextCodePoint(bounded, offset);
            retryFlags = 0;
            continue;
        }
        if (rc < 0) return; // no match, or a limit was hit: nothing further counts
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // Pairs from rc on were not set by this match.
        const auto pairs = static_cast<std::uint32_t>(rc);
        match.groups.assign(impl.groups + 1, std::nullopt);
        for (std::size_t g = 0; g <= impl.groups && g < pairs; ++g) {
            if (ovector[2 * g] == PCRE2_UNSET) continue;
            match.groups[g] = TextRange{ovector[2 * g], ovector[2 * g + 1]};
        }
        const std::size_t start = ovector[0];
        const std::size_t end = ovector[1];
        if (end < start) return; // \K in a lookahead; no sane way on
        if (!onMatch(match)) return;
        offset = end;
        retryFlags = start == end ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
}

std::optional<Pattern::Match> Pattern::firstMatch(std::string_view subject, std::size_t from, std::size_t to) const {
    std::optional<Match> first;
    forEachMatch(subject, from, to, [&](const Match& match) {
        first = match;
        return false;
    });
    return first;
}

const Pattern* LazyPattern::get() const {
    std::call_once(once_, [this] { pattern_ = Pattern::compile(regex_, options_); });
    return pattern_.get();
}

std::optional<TextRange> secretRange(const Pattern::Match& match, int group) {
    if (match.groups.empty() || !match.groups[0]) return std::nullopt;
    std::optional<TextRange> chosen;
    if (group == 0) {
        chosen = match.groups[0];
    } else if (group > 0 && static_cast<std::size_t>(group) < match.groups.size() &&
               match.groups[static_cast<std::size_t>(group)]) {
        chosen = match.groups[static_cast<std::size_t>(group)];
    } else {
        chosen = match.groups[0];
        for (std::size_t g = 1; g < match.groups.size(); ++g) {
            if (match.groups[g] && !match.groups[g]->empty()) {
                chosen = match.groups[g];
                break;
            }
        }
    }
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen;
}

} // namespace mulvo
