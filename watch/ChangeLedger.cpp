/*
 * Records, per clipboard change count, the clip it produced, whether the program wrote it itself,
 * when it was marked secret and which app wrote it. Lookups return nothing for unknown counts;
 * othersCopyAt and secretAt filter clipAt by the own and secret records. Only recorded trims the
 * maps.
 */
#include "watch/ChangeLedger.h"

#include <algorithm>
#include <iterator>

namespace mulvo {

void ChangeLedger::recorded(std::int64_t count, const Uuid& clipID) {
    // A repeated count replaces the clip stored for it.
    clips_[count] = clipID;
    trim();
}

void ChangeLedger::wroteOwn(std::int64_t count, std::optional<Uuid> clipID) {
    // An own write may carry no clip; the count is still marked own, and no trim runs here.
    ownCounts_.insert(count);
    if (clipID) clips_[count] = *clipID;
}

void ChangeLedger::markSecret(std::int64_t count, Date at) { secretCounts_[count] = at; }

void ChangeLedger::setWriter(std::int64_t count, AppRef app) { writers_[count] = std::move(app); }

std::optional<Uuid> ChangeLedger::clipAt(std::int64_t count) const {
    const auto found = clips_.find(count);
    if (found == clips_.end()) return std::nullopt;
    return found->second;
}

std::optional<AppRef> ChangeLedger::writer(std::int64_t count) const {
    const auto found = writers_.find(count);
    if (found == writers_.end()) return std::nullopt;
    return found->second;
}

std::optional<Uuid> ChangeLedger::othersCopyAt(std::int64_t count) const {
    if (isOwn(count)) return std::nullopt;
    return clipAt(count);
}

std::optional<Uuid> ChangeLedger::secretAt(std::int64_t count) const {
    if (!heldSecret(count)) return std::nullopt;
    return clipAt(count);
}

// Everything not among the newest counts that hold a clip goes, also a writer
// reported for a count that was never recorded.
void ChangeLedger::trim() {
    // Nothing is dropped until clips_ reaches trimAt entries; then the keptCounts highest counts,
    // taken from the end of the ordered map, survive in all four records.
    if (clips_.size() < trimAt) return;
    std::set<std::int64_t> kept;
    std::transform(std::prev(clips_.end(), static_cast<std::ptrdiff_t>(keptCounts)), clips_.end(),
                   std::inserter(kept, kept.end()), [](const auto& entry) { return entry.first; });
    const auto gone = [&kept](const auto& entry) { return !kept.contains(entry.first); };
    std::erase_if(clips_, gone);
    std::erase_if(secretCounts_, gone);
    std::erase_if(writers_, gone);
    std::erase_if(ownCounts_, [&kept](std::int64_t count) { return !kept.contains(count); });
}

} // namespace mulvo
