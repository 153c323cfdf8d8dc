#define PCRE2_CODE_UNIT_WIDTH 8
#include "engine/Pattern.h"

#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/LeadingRun.h"

namespace mulvo {

namespace {

thread_local std::string_view checkedText;

bool insideCheckedText(std::string_view subject) {
    const char* begin = checkedText.data();
    return begin != nullptr && subject.data() >= begin &&
           subject.data() + subject.size() <= begin + checkedText.size();
}

// Per-thread match context: the limits and a JIT stack larger than the default.
struct MatchState {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;

    MatchState() {
        context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context, Pattern::matchLimit);
        pcre2_set_depth_limit(context, Pattern::depthLimit);
        jitStack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        if (jitStack) pcre2_jit_stack_assign(context, nullptr, jitStack);
    }
    ~MatchState() {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
    }
    MatchState(const MatchState&) = delete;
    MatchState& operator=(const MatchState&) = delete;
};

// Each walk owns its match data, so a handler may run other patterns meanwhile.
// Freed match data waits on the thread for the next walk: most walks are over
// short texts, where creating it costs as much as the search.
struct MatchData {
    pcre2_match_data* data = nullptr;

    explicit MatchData(std::uint32_t pairs) {
        std::vector<pcre2_match_data*>& idle = spare();
        if (!idle.empty()) {
            data = idle.back();
            idle.pop_back();
            if (pcre2_get_ovector_count(data) >= pairs) return;
            pcre2_match_data_free(data);
        }
        data = pcre2_match_data_create(std::max<std::uint32_t>(pairs, 16), nullptr);
    }
    ~MatchData() {
        if (data) spare().push_back(data);
    }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;

private:
    struct Spare : std::vector<pcre2_match_data*> {
        ~Spare() {
            for (pcre2_match_data* data : *this) pcre2_match_data_free(data);
        }
    };
    static std::vector<pcre2_match_data*>& spare() {
        thread_local Spare idle;
        return idle;
    }
};

MatchState& matchState() {
    thread_local MatchState state;
    return state;
}

std::size_t nextCodePoint(std::string_view subject, std::size_t at) {
    ++at;
    while (at < subject.size() && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) ++at;
    return at;
}

} // namespace

// JIT compiling costs far more than interpreting one short subject, and a
// one-shot caller (the checker) matches each pattern once. So a pattern is
// interpreted until its second walk, or a walk over a long subject, and from
// then on runs JIT code compiled into a copy: matches in flight on the
// interpreted code are never disturbed.
struct Pattern::Impl {
    static constexpr std::size_t longSubject = 4096;

    pcre2_code* code = nullptr;
    std::uint32_t groups = 0;
    std::uint32_t minLength = 0;  // in characters, so never more bytes
    // The regex without its leading optional run, and how far that run reaches.
    std::unique_ptr<Impl> rest;
    std::size_t reach = 0;
    std::atomic<bool> used{false};
    std::atomic<pcre2_code*> jitted{nullptr};
    std::once_flag jitOnce;

    ~Impl() {
        pcre2_code_free(jitted.load());
        pcre2_code_free(code);
    }

    // The code for a walk over `span` bytes. Without JIT support the
    // interpreter runs every walk, under the same limits.
    const pcre2_code* codeFor(std::size_t span) {
        if (const pcre2_code* ready = jitted.load(std::memory_order_acquire)) return ready;
        if (!used.exchange(true, std::memory_order_relaxed) && span < longSubject) return code;
        std::call_once(jitOnce, [this] {
            pcre2_code* copy = pcre2_code_copy(code);
            if (copy && pcre2_jit_compile(copy, PCRE2_JIT_COMPLETE) == 0) {
                jitted.store(copy, std::memory_order_release);
            } else {
                pcre2_code_free(copy);
            }
        });
        const pcre2_code* ready = jitted.load(std::memory_order_acquire);
        return ready ? ready : code;
    }
};

Pattern::CheckedText::CheckedText(std::string_view text) : previous_(checkedText) { checkedText = text; }
Pattern::CheckedText::~CheckedText() { checkedText = previous_; }

Pattern::Pattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pattern::~Pattern() = default;

namespace {

// The start of the character `count` characters before `at`, but not before `floor`.
std::size_t charactersBefore(std::string_view subject, std::size_t at, std::size_t count, std::size_t floor) {
    for (std::size_t taken = 0; taken < count && at > floor; ++taken) {
        --at;
        while (at > floor && (static_cast<unsigned char>(subject[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

} // namespace

std::unique_ptr<Pattern::Impl> Pattern::compiled(std::string_view regex, Options options) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context) return nullptr;
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    std::uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options.caseless) flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex.data()), regex.size(), flags,
                                     &error, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!code) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->code = code;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &impl->groups);
    pcre2_pattern_info(code, PCRE2_INFO_MINLENGTH, &impl->minLength);
    return impl;
}

std::unique_ptr<Pattern> Pattern::compile(std::string_view regex, Options options) {
    std::unique_ptr<Impl> impl = compiled(regex, options);
    if (!impl) return nullptr;
    if (const std::optional<LeadingRun> run = leadingRun(regex)) {
        impl->rest = compiled(run->rest, options);
        // Group numbers must agree, or the rest is not the same regex.
        if (impl->rest && impl->rest->groups != impl->groups) impl->rest.reset();
        impl->reach = run->reach;
    }
    return std::unique_ptr<Pattern>(new Pattern(std::move(impl)));
}

std::size_t Pattern::groupCount() const { return impl_->groups; }

void Pattern::forEachMatch(std::string_view subject, std::size_t from, std::size_t to,
                           const std::function<bool(const Match&)>& onMatch) const {
    if (to > subject.size()) to = subject.size();
    if (from > to) return;
    const std::string_view bounded = subject.substr(0, to);
    MatchState& state = matchState();
    MatchData owned(impl_->groups + 1);
    pcre2_match_data* data = owned.data;
    if (!data) return;
    const pcre2_code* code = impl_->codeFor(to - from);
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(bounded.data());
    // PCRE2 checks the UTF-8 from the start offset on; once checked, later calls skip it.
    std::uint32_t checkFlag = insideCheckedText(bounded) ? PCRE2_NO_UTF_CHECK : 0;
    std::size_t offset = from;
    std::uint32_t retryFlags = 0;
    Match match;
    const pcre2_code* rest = impl_->rest ? impl_->rest->codeFor(to - from) : nullptr;
    while (offset <= bounded.size()) {
        if (bounded.size() - offset < impl_->minLength) return;
        std::size_t searchFrom = offset;
        if (rest && retryFlags == 0) {
            // No match of the whole starts more than `reach` characters before the
            // first match of the rest; no match of the rest, none of the whole.
            const int found = pcre2_match(rest, bytes, bounded.size(), offset, checkFlag, data, state.context);
            checkFlag = PCRE2_NO_UTF_CHECK;
            if (found == PCRE2_ERROR_NOMATCH) return;
            // On a limit or any other failure the whole regex searches on its own.
            if (found > 0) searchFrom = charactersBefore(bounded, pcre2_get_ovector_pointer(data)[0], impl_->reach, offset);
        }
        const int rc = pcre2_match(code, bytes, bounded.size(), searchFrom, retryFlags | checkFlag,
                                   data, state.context);
        checkFlag = PCRE2_NO_UTF_CHECK;
        if (rc == PCRE2_ERROR_NOMATCH && retryFlags != 0) {
            // No non-empty match at the spot of an empty one: step one character
            // on; with any-newline a CR LF pair is one line end, never split.
            if (offset >= bounded.size()) return;
            const bool crlf = bounded[offset] == '\r' &&
                              offset + 1 < bounded.size() && bounded[offset + 1] == '\n';
            offset = crlf ? offset + 2 : nextCodePoint(bounded, offset);
            retryFlags = 0;
            continue;
        }
        if (rc < 0) return;  // no match, or a limit was hit: nothing further counts
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // Pairs from rc on were not set by this match.
        const auto pairs = static_cast<std::uint32_t>(rc);
        match.groups.assign(impl_->groups + 1, std::nullopt);
        for (std::uint32_t g = 0; g <= impl_->groups && g < pairs; ++g) {
            if (ovector[2 * g] == PCRE2_UNSET) continue;
            match.groups[g] = TextRange{ovector[2 * g], ovector[2 * g + 1]};
        }
        const std::size_t start = ovector[0];
        const std::size_t end = ovector[1];
        if (end < start) return;  // \K in a lookahead; no sane way on
        if (!onMatch(match)) return;
        offset = end;
        retryFlags = start == end ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
}

std::optional<Pattern::Match> Pattern::firstMatch(std::string_view subject, std::size_t from,
                                                  std::size_t to) const {
    std::optional<Match> first;
    forEachMatch(subject, from, to, [&](const Match& match) {
        first = match;
        return false;
    });
    return first;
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
