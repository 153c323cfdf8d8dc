#include "engine/Found.h"

#include <algorithm>
#include <utility>

#include "base/Unicode.h"

namespace mulvo {

std::size_t Found::characters(TextRange range) const {
    return Unicode::graphemeCount(text_.substr(range.start, range.size()));
}

void Found::add(std::string_view kind, std::string_view id, TextRange range, int priority) {
    admit(range, priority, [&] { return std::pair{name(kind), name(id)}; });
}

void Found::add(Name kind, Name id, TextRange range, int priority) {
    admit(range, priority, [&] { return std::pair{kind, id}; });
}

template <typename Names>
void Found::admit(TextRange range, int priority, Names names) {
    // Items starting before the candidate's end, walked back until one ends at or
    // before its start, are all it can overlap. The candidate must beat every one
    // of them before any goes: removing some and then losing to a later one would
    // lose a found secret.
    // Most candidates come after every held one: no walk down the tree.
    const Key end{range.end, 0};
    const auto after = held_.empty() || std::prev(held_.end())->first < end ? held_.end() : held_.lower_bound(end);
    auto first = after;
    std::size_t length = unmeasured;
    if (!range.empty()) {
        while (first != held_.begin()) {
            Held& held = std::prev(first)->second;
            const TextRange& other = held.range;
            if (!other.empty() && other.end <= range.start) break;
            --first;
            if (!other.overlaps(range) || held.priority > priority) continue;
            if (held.priority < priority) return;
            if (held.characters == unmeasured) held.characters = characters(other);
            // No more bytes than the other has characters: no more characters either.
            if (range.size() <= held.characters) return;
            if (length == unmeasured) length = characters(range);
            if (length <= held.characters) return;
        }
    }
    // Last, as the dearest test: in a run of candidates most lose to a held one first.
    if (NotSecret::covers(notSecret_, range)) return;
    for (auto at = first; at != after;) at = at->second.range.overlaps(range) ? held_.erase(at) : std::next(at);
    const auto [kind, id] = names();
    held_.emplace_hint(after, Key{range.start, added_++}, Held{kind, id, range, priority, length});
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
    ordered.reserve(held_.size());
    for (const auto& [key, held] : held_) ordered.emplace_back(key.order, &held);
    std::sort(ordered.begin(), ordered.end());
    std::vector<Item> out;
    out.reserve(ordered.size());
    for (const auto& [order, held] : ordered)
        out.push_back(Item{names_[held->kind], names_[held->id], held->range, held->priority});
    return out;
}

std::vector<SecretMatch> Found::result(std::ptrdiff_t limit) const {
    // Already sorted by start, ties in the order found.
    const std::size_t count = limit <= 0 ? 0 : std::min(held_.size(), static_cast<std::size_t>(limit));
    std::vector<SecretMatch> out;
    out.reserve(count);
    for (auto at = held_.begin(); out.size() < count; ++at) {
        const Held& held = at->second;
        const std::string_view value = text_.substr(held.range.start, held.range.size());
        // Made in place from its parts: members assigned one by one after a default
        // construction take the string's general replace path each. Clang before 16
        // (the one clang-tidy parses with) cannot make an aggregate from parentheses.
#if defined(__cpp_aggregate_paren_init)
        out.emplace_back(names_[held.kind], names_[held.id], held.range, std::string(value));
#else
        out.push_back(SecretMatch{names_[held.kind], names_[held.id], held.range, std::string(value)});
#endif
    }
    return out;
}

} // namespace mulvo
