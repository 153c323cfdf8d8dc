#include "engine/Found.h"

#include <algorithm>

#include "engine/Unicode.h"

namespace mulvo {

namespace {

std::size_t characters(std::string_view text, TextRange range) {
    return Unicode::graphemeCount(text.substr(range.start, range.size()));
}

} // namespace

void Found::add(std::string_view kind, std::string_view id, TextRange range, int priority) {
    // The candidate must beat every item it overlaps before any of them goes:
    // removing some and then losing to a later one would lose a found secret.
    std::size_t length = 0;
    bool measured = false;
    for (const Item& held : items_) {
        if (!held.range.overlaps(range)) continue;
        if (held.priority < priority) return;
        if (held.priority > priority) continue;
        if (!measured) {
            length = characters(text_, range);
            measured = true;
        }
        if (length <= characters(text_, held.range)) return;
    }
    std::erase_if(items_, [&](const Item& held) { return held.range.overlaps(range); });
    items_.push_back(Item{std::string(kind), std::string(id), range, priority});
}

std::vector<SecretMatch> Found::result(std::ptrdiff_t limit) const {
    std::vector<const Item*> sorted;
    sorted.reserve(items_.size());
    for (const Item& item : items_) sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Item* a, const Item* b) { return a->range.start < b->range.start; });
    const std::size_t count =
        limit <= 0 ? 0 : std::min(sorted.size(), static_cast<std::size_t>(limit));
    std::vector<SecretMatch> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Item& item = *sorted[i];
        out.push_back(SecretMatch{item.kind, item.id, item.range,
                                  std::string(text_.substr(item.range.start, item.range.size()))});
    }
    return out;
}

} // namespace mulvo
