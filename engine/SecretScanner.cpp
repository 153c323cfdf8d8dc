#include "engine/SecretScanner.h"

#include <algorithm>

#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/CredentialPair.h"
#include "engine/Found.h"
#include "engine/LeadingRun.h"
#include "engine/Lower.h"
#include "engine/Pattern.h"
#include "engine/Placeholder.h"

namespace mulvo {

namespace {

// The rules' keywords; then, numbered after the rules, the detectors' markers and
// one number for each of the rules' further keyword lists, in rule order.
KeywordAutomaton automatonFor(const std::vector<SecretRule>& rules) {
    KeywordAutomaton::Words words;
    for (std::size_t number = 0; number < rules.size(); ++number) {
        for (const std::string& keyword : rules[number].keywords) {
            if (!keyword.empty()) words.emplace_back(keyword, static_cast<std::int32_t>(number));
        }
    }
    KeywordAutomaton::Words companions;
    auto next = static_cast<std::int32_t>(rules.size());
    for (std::string_view marker : markerTexts) companions.emplace_back(marker, next++);
    for (const SecretRule& rule : rules) {
        for (const std::vector<std::string>& list : rule.alsoKeywords) {
            for (const std::string& keyword : list) companions.emplace_back(keyword, next);
            ++next;
        }
    }
    return KeywordAutomaton(words, companions);
}

// From this size on, a rule's pattern runs only where its matches can start.
// Shorter texts (most are one line) are searched whole: finding the windows
// would cost more than it saves.
constexpr std::size_t windowedFrom = 2048;

} // namespace

SecretScanner::SecretScanner(std::vector<SecretRule> rules)
    : rules_(std::move(rules)),
      automaton_(automatonFor(rules_.all())),
      searches_(rules_.size()),
      keywordReach_(std::make_unique<std::atomic<std::uint32_t>[]>(rules_.size())) {
    prepare();
}

SecretScanner::SecretScanner(RulePack::Pack pack, std::shared_ptr<const void> keep)
    : rules_(pack.rules, std::move(keep)),
      automaton_(std::move(pack.automaton)),
      searches_(rules_.size()),
      keywordReach_(std::make_unique<std::atomic<std::uint32_t>[]>(rules_.size())) {
    prepare();
}

std::unique_ptr<SecretScanner> SecretScanner::fromPack(std::string_view pack, std::string_view json,
                                                       std::shared_ptr<const void> keep) {
    return fromPack(pack, RulePack::Origin::of(json), std::move(keep));
}

std::unique_ptr<SecretScanner> SecretScanner::fromPack(std::string_view pack, RulePack::Origin json,
                                                       std::shared_ptr<const void> keep) {
    std::optional<RulePack::Pack> opened = RulePack::Pack::open(pack, json);
    if (!opened) return nullptr;
    return std::unique_ptr<SecretScanner>(new SecretScanner(std::move(*opened), std::move(keep)));
}

void SecretScanner::prepare() {
    for (std::size_t index = 0; index < MarkerSet::size; ++index)
        if (automaton_.canMatch(markerTexts[index])) findableMarkers_ |= MarkerSet::bit(index);
    // A list the walk cannot fully look for, or one with an empty keyword, holds
    // for every text.
    auto next = static_cast<std::int32_t>(rules_.size() + MarkerSet::size);
    furtherFrom_.reserve(rules_.size() + 1);
    for (std::size_t number = 0; number < rules_.size(); ++number) {
        furtherFrom_.push_back(static_cast<std::uint32_t>(further_.size()));
        rules_.forEachFurtherList(number, [&](std::span<const std::string_view> list) {
            const bool findable = std::all_of(list.begin(), list.end(), [this](std::string_view keyword) {
                return !keyword.empty() && automaton_.canMatch(keyword);
            });
            if (findable) further_.push_back(next);
            ++next;
        });
    }
    furtherFrom_.push_back(static_cast<std::uint32_t>(further_.size()));
    flagCount_ = static_cast<std::size_t>(next);
}

bool SecretScanner::furtherKeywordsHeld(std::size_t number, const std::vector<bool>& flags) const {
    const auto lists =
        std::span(further_).subspan(furtherFrom_[number], furtherFrom_[number + 1] - furtherFrom_[number]);
    return std::all_of(lists.begin(), lists.end(),
                       [&](std::int32_t list) { return flags[static_cast<std::size_t>(list)]; });
}

SecretScanner::~SecretScanner() = default;

std::string_view SecretScanner::capped(std::string_view text) {
    if (text.size() <= maxScanBytes) return text;
    return text.substr(0, Unicode::boundaryAtOrBefore(text, maxScanBytes));
}

std::vector<SecretMatch> SecretScanner::scan(std::string_view text, std::ptrdiff_t limit) const {
    return scanText(text, limit, true);
}

std::vector<SecretMatch> SecretScanner::scanText(std::string_view text, std::ptrdiff_t limit, bool decoded) const {
    if (limit < 1 || text.empty()) return {};

    // Offsets are UTF-8 offsets into the caller's text. A text that is not valid
    // UTF-8 is scanned with each byte of its bad sequences read as '?', so the
    // offsets still hold and matching stays well-defined.
    // Most texts are ASCII, which is valid UTF-8.
    const bool ascii = Unicode::isASCII(text);
    std::string blanked;
    if (!ascii && !Unicode::isValidUTF8(text)) {
        blanked = Unicode::blankInvalidUTF8(text);
        text = blanked;
    }
    const std::string_view cut = capped(text);
    const Pattern::CheckedText checked(cut, ascii);

    Found found(text);
    // Kept per thread: most scans are of one short line, where two allocations
    // cost more than the keyword walk. A scan never runs inside another.
    thread_local std::vector<bool> flags;
    thread_local std::vector<std::int32_t> marked;
    flags.assign(flagCount_, false);
    marked.clear();
    // In a long ASCII text, the walk also tells where the keywords of the rules
    // with a keyword reach end: their searches need look only near those.
    thread_local std::vector<bool> keyed;
    thread_local std::vector<KeywordAutomaton::Hit> hits;
    keyed.clear();
    hits.clear();
    if (cut.size() >= windowedFrom) {
        keyed.assign(rules_.size(), false);
        bool any = false;
        for (std::size_t number = 0; number < rules_.size(); ++number) {
            keyed[number] = keywordReach_[number].load(std::memory_order_relaxed) >= 2;
            any = any || keyed[number];
        }
        if (!any || !ascii) keyed.clear();
    }
    automaton_.mark(cut, flags, marked, keyed, hits);
    std::sort(marked.begin(), marked.end()); // phase 1 runs in rule order; markers come last
    // By rule, each rule's in text order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const KeywordAutomaton::Hit& a, const KeywordAutomaton::Hit& b) { return a.rule < b.rule; });
    thread_local std::vector<std::size_t> ends;
    auto nextHit = hits.begin();
    MarkerSet seen(findableMarkers_);
    for (std::int32_t number : marked) {
        const auto index = static_cast<std::size_t>(number);
        if (index < rules_.size()) {
            if (!furtherKeywordsHeld(index, flags)) continue;
            const bool hitsKnown = !keyed.empty() && keyed[index];
            if (hitsKnown) {
                ends.clear();
                while (nextHit != hits.end() && nextHit->rule < number) ++nextHit;
                for (; nextHit != hits.end() && nextHit->rule == number; ++nextHit) ends.push_back(nextHit->end);
            }
            runRule(index, cut, hitsKnown ? &ends : nullptr, found);
        } else if (index < rules_.size() + MarkerSet::size) {
            seen.found(index - rules_.size());
        }
    }

    const auto below = [&] { return static_cast<std::ptrdiff_t>(found.count()) < limit; };
    if (!below()) return found.result(limit);
    const Lower lower(cut, seen);
    Builtins::extras(cut, lower, found);
    Builtins::privateKeys(cut, lower, found);
    Builtins::puttyKeys(cut, lower, found);
    Builtins::jwts(cut, lower, found);
    Builtins::urlPasswords(cut, lower, found);
    Builtins::authHeaders(cut, lower, found);
    Builtins::colonCredentials(cut, lower, found);
    if (below()) Builtins::commandArguments(cut, lower, found);
    if (below()) Builtins::assignments(cut, lower, found);
    std::vector<Builtins::EncodedText> encoded;
    if (below()) Builtins::highEntropy(cut, lower, found, decoded ? &encoded : nullptr);
    if (below()) addEncoded(encoded, found);
    return found.result(limit);
}

void SecretScanner::addEncoded(const std::vector<Builtins::EncodedText>& texts, Found& found) const {
    // The flags and marks of this scan are spent: the scans of decoded texts reuse them.
    for (const Builtins::EncodedText& encoded : texts) {
        if (Builtins::isUserPassword(encoded.decoded)) {
            found.add("Password", "mulvo.encoded", encoded.range, 1);
            continue;
        }
        // A random run alone is no more a secret for being encoded.
        for (const SecretMatch& inner : scanText(encoded.decoded, noLimit, false)) {
            if (inner.ruleID == "mulvo.entropy") continue;
            found.add(inner.kind, "mulvo.encoded", encoded.range, 1);
            break;
        }
    }
}

// Bytes that end one setting's value and may lead to the next.
constexpr std::string_view separators = "\"'`,; \t\r\n{}()[]<>";

namespace {

// A value the rule took with the quotes around it: the secret is inside.
TextRange withoutQuotes(std::string_view text, TextRange range) {
    if (range.size() < 3) return range;
    const char first = text[range.start];
    if ((first == '"' || first == '\'') && text[range.end - 1] == first) return {range.start + 1, range.end - 1};
    return range;
}

// A value reached over a line end that is itself a setting (`KEY=` then
// `OTHER=...`): the name before it had none.
bool isNextSetting(std::string_view text, std::size_t matchStart, TextRange range) {
    if (text.substr(matchStart, range.start - matchStart).find('\n') == std::string_view::npos) return false;
    std::size_t i = range.start;
    const auto nameByte = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    };
    while (i < range.end && nameByte(text[i])) ++i;
    while (i < range.end && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i > range.start && i < range.end && (text[i] == '=' || text[i] == ':');
}

} // namespace

std::optional<SecretScanner::KeywordReach> SecretScanner::keywordReach(std::size_t number) const {
    std::atomic<std::uint32_t>& known = keywordReach_[number];
    std::uint32_t reach = known.load(std::memory_order_relaxed);
    if (reach == 0) {
        reach = 1;
        const RulePack::Rule rule = rules_[number];
        const Pattern* pattern = searches_.at(number, rule.regex).pattern.get();
        // A search that goes from one byte value, vectorised, is quicker than
        // windows around frequent keywords.
        // Nor one whose search looks ahead for a byte: windows close together
        // would each look to the end of a text without it.
        if (pattern && pattern->startBytes() > 2 && !pattern->looksAhead()) {
            std::vector<bool> flags(flagCount_);
            std::vector<std::int32_t> marked;
            std::vector<bool> wanted(rules_.size());
            wanted[number] = true;
            std::vector<KeywordAutomaton::Hit> hits;
            // A leading run's rest is searched first (see LeadingRun.h): near the
            // keywords, that search is the one to bound.
            const std::optional<LeadingRun> run = leadingRun(rule.regex);
            const std::optional<std::size_t> found =
                MatchStarts::keywordReach(run ? std::string_view(run->rest) : rule.regex,
                                          [&](std::string_view text, std::vector<std::size_t>& ends) {
                                              hits.clear();
                                              automaton_.mark(text, flags, marked, wanted, hits);
                                              for (const KeywordAutomaton::Hit& hit : hits) ends.push_back(hit.end);
                                          });
            if (found && *found < UINT32_MAX / 2 - 2)
                reach = 2 + 2 * static_cast<std::uint32_t>(*found) + (run ? 1 : 0);
        }
        known.store(reach, std::memory_order_relaxed);
    }
    if (reach == 1) return std::nullopt;
    return KeywordReach{(reach - 2) / 2, (reach & 1) != 0};
}

void SecretScanner::runRule(std::size_t number, std::string_view cut, const std::vector<std::size_t>* keywordEnds,
                            Found& found) const {
    const RulePack::Rule rule = rules_[number];
    const RuleSearch& search = searches_.at(number, rule.regex);
    const Pattern* pattern = search.pattern.get();
    if (!pattern) return;
    thread_local std::vector<TextRange> starts;
    bool windowed = false;
    bool restWindowed = false;
    if (cut.size() >= windowedFrom) {
        // Worked out on the first long text; its keywords are looked for from the next on.
        const std::optional<KeywordReach> reach = keywordReach(number);
        if (reach && keywordEnds) {
            MatchStarts::nearKeywords(*keywordEnds, reach->reach, starts);
            windowed = true;
            restWindowed = reach->ofRest;
        } else {
            windowed = search.starts.find(cut, starts, pattern->startBytes());
        }
    }
    if (windowed && starts.empty()) return;
    // A rejected value must not hide a secret after it: it may have run over a
    // separator into the next setting. The search then starts again at that
    // separator. (A value with none would only be found again in pieces.)
    std::optional<std::size_t> resume = 0;
    while (resume) {
        const std::size_t from = *resume;
        resume.reset();
        const auto onMatch = [&](const Pattern::Match& match) {
            std::optional<TextRange> range = secretRange(match, rule.group);
            if (!range) return true;
            range = CredentialPair::withoutUserVariable(cut, *range);
            range = withoutQuotes(cut, *range);
            const std::string_view value = cut.substr(range->start, range->size());
            // The placeholder test, the dearest on a long value, last.
            if (isNextSetting(cut, match.groups[0]->start, *range) ||
                (rule.minEntropy && !(entropy(value) > *rule.minEntropy)) || CredentialPair::isDummy(cut, *range) ||
                Placeholder::matches(value)) {
                const TextRange whole = *match.groups[0];
                const std::size_t separator =
                    cut.substr(0, whole.end).find_first_of(separators, std::max(range->start, whole.start + 1));
                if (separator == std::string_view::npos) return true;
                resume = separator;
                return false;
            }
            found.add(rule.kind, rule.id, *range, 0);
            return true;
        };
        if (restWindowed) {
            pattern->forEachMatchWithRestIn(cut, from, starts, onMatch);
        } else if (windowed) {
            pattern->forEachMatchStartingIn(cut, from, starts, onMatch);
        } else {
            pattern->forEachMatch(cut, from, cut.size(), onMatch);
        }
    }
}

std::optional<SecretMatch> SecretScanner::firstSecret(std::string_view text) const {
    std::vector<SecretMatch> matches = scan(text, 1);
    if (matches.empty()) return std::nullopt;
    return std::move(matches.front());
}

} // namespace mulvo
