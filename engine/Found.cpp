#include "engine/Found.h"

#include <algorithm>
#include <utility>

#include "base/Unicode.h"

namespace mulvo {

namespace {

// Larger rooms are given back: a rare text of findings must not stay held.
constexpr std::size_t keptRunBytes = std::size_t{2} << 20;

} // namespace

// A Found made while another lives (a decoded text's scan) takes a room of its own.
Found::Found(std::string_view text) : text_(text), notSecret_(text), run_(std::exchange(spareRun(), {})) {}

Found::~Found() {
    std::vector<Entry>& spare = spareRun();
    if (run_.capacity() * sizeof(Entry) > keptRunBytes || run_.capacity() <= spare.capacity()) return;
    run_.clear();
    std::swap(run_, spare);
}

std::vector<Found::Entry>& Found::spareRun() {
    thread_local std::vector<Entry> spare;
    return spare;
}

std::size_t Found::characters(TextRange range) const {
    return Unicode::graphemeCount(text_.substr(range.start, range.size()));
}

void Found::add(std::string_view kind, std::string_view id, TextRange range, int priority) {
    // A reader adds its findings under a kind and id or two: those of the last
    // finding are compared first.
    const auto named = [&](std::string_view text, Name& last) {
        if (last >= names_.size() || names_[last] != text) last = name(text);
        return last;
    };
    admit(range, priority, [&] { return std::pair{named(kind, lastKind_), named(id, lastId_)}; });
}

void Found::add(Name kind, Name id, TextRange range, int priority) {
    admit(range, priority, [&] { return std::pair{kind, id}; });
}

namespace {

// Whether a walk back from `last` may find an item the candidate overlaps: it
// stops at once at an item that is not empty and ends by the candidate's start.
bool mayOverlap(TextRange last, TextRange range) { return last.empty() || last.end > range.start; }

} // namespace

template <typename Iterator>
inline bool Found::losesTo(Iterator& first, Iterator after, Iterator begin, TextRange range, int priority,
                           std::size_t& length) {
    // Items starting before the candidate's end, walked back until one ends at
    // or before its start, are all it can overlap.
    for (first = after; first != begin;) {
        Held& held = heldOf(*std::prev(first));
        const TextRange& other = held.range;
        if (!other.empty() && other.end <= range.start) break;
        --first;
        if (!other.overlaps(range) || held.priority > priority) continue;
        if (held.priority < priority) return true;
        if (held.characters == unmeasured) held.characters = characters(other);
        // No more bytes than the other has characters: no more characters either.
        if (range.size() <= held.characters) return true;
        if (length == unmeasured) length = characters(range);
        if (length <= held.characters) return true;
    }
    return false;
}

template <typename Names>
void Found::admit(TextRange range, int priority, Names names) {
    // A candidate at or after every held item's start joins the run; one
    // before ends the run, and goes into the tree.
    const bool joinsRun =
        run_.empty() ? held_.empty() || heldLast_ <= range.start : run_.back().key.start <= range.start;
    if (!joinsRun && !run_.empty()) settleRun();
    // The candidate must beat every item it overlaps before any goes: removing
    // some and then losing to a later one would lose a found secret.
    auto runFirst = run_.end();
    auto treeFirst = held_.end(), treeAfter = held_.end();
    std::size_t length = unmeasured;
    if (!range.empty()) {
        // Most candidates start after the run's last item ends and after every item of the tree.
        if (!run_.empty() && mayOverlap(run_.back().held.range, range) &&
            losesTo(runFirst, run_.end(), run_.begin(), range, priority, length))
            return;
        if (heldEnd_ > range.start) {
            const Key end{range.end, 0};
            if (!held_.empty() && heldLast_ >= range.end) treeAfter = held_.lower_bound(end);
            if (losesTo(treeFirst, treeAfter, held_.begin(), range, priority, length)) return;
        }
    }
    // Last, as the dearest test: in a run of candidates most lose to a held one first.
    if (NotSecret::covers(notSecret_, range)) return;
    if (runFirst != run_.end())
        run_.erase(
            std::remove_if(runFirst, run_.end(), [&](const Entry& entry) { return entry.held.range.overlaps(range); }),
            run_.end());
    for (auto at = treeFirst; at != treeAfter;) at = at->second.range.overlaps(range) ? held_.erase(at) : std::next(at);
    const auto [kind, id] = names();
    const Key key{range.start, added_++};
    const Held held{kind, id, range, priority, length};
    if (joinsRun) {
        run_.push_back(Entry{key, held});
    } else {
        held_.emplace_hint(treeAfter, key, held);
        // It starts before the tree's last item: `heldLast_` holds.
        heldEnd_ = std::max(heldEnd_, range.end);
    }
}

void Found::settleRun() {
    // Each after every item of the tree.
    for (const Entry& entry : run_) {
        held_.emplace_hint(held_.end(), entry.key, entry.held);
        heldEnd_ = std::max(heldEnd_, entry.held.range.end);
        heldLast_ = std::max(heldLast_, entry.key.start);
    }
    run_.clear();
}

Found::Name Found::name(std::string_view text) {
    // Most scans find a few kinds: the last ones kept are the likeliest.
    for (std::size_t index = names_.size(); index-- > 0;)
        if (names_[index] == text) return static_cast<Name>(index);
    names_.emplace_back(text);
    return static_cast<Name>(names_.size() - 1);
}

std::vector<Found::Item> Found::items() const {
    std::vector<std::pair<std::uint64_t, const Held*>> ordered;
    ordered.reserve(count());
    for (const auto& [key, held] : held_) ordered.emplace_back(key.order, &held);
    for (const Entry& entry : run_) ordered.emplace_back(entry.key.order, &entry.held);
    std::sort(ordered.begin(), ordered.end());
    std::vector<Item> out;
    out.reserve(ordered.size());
    for (const auto& [order, held] : ordered)
        out.push_back(Item{names_[held->kind], names_[held->id], held->range, held->priority});
    return out;
}

std::vector<SecretMatch> Found::result(std::ptrdiff_t limit) const {
    const std::size_t count = limit <= 0 ? 0 : std::min(this->count(), static_cast<std::size_t>(limit));
    std::vector<SecretMatch> out;
    out.reserve(count);
    const auto append = [&](const Held& held) {
        const std::string_view value = text_.substr(held.range.start, held.range.size());
        // Made in place from its parts: members assigned one by one after a default
        // construction take the string's general replace path each. Clang before 16
        // (the one clang-tidy parses with) cannot make an aggregate from parentheses.
#if defined(__cpp_aggregate_paren_init)
        out.emplace_back(names_[held.kind], names_[held.id], held.range, std::string(value));
#else
        out.push_back(SecretMatch{names_[held.kind], names_[held.id], held.range, std::string(value)});
#endif
    };
    // The tree's items, then the run's: sorted by start, ties in the order found.
    for (auto at = held_.begin(); at != held_.end() && out.size() < count; ++at) append(at->second);
    for (auto at = run_.begin(); at != run_.end() && out.size() < count; ++at) append(at->held);
    return out;
}

} // namespace mulvo
