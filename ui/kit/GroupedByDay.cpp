/*
 * Walks the clips once, turns each clip's date into a day heading and starts a new group wherever
 * the heading differs from the running one. Both overloads share one template, and clipOf lets it
 * read a clip held either by value or by pointer.
 */
#include "ui/kit/GroupedByDay.h"

#include <utility>

#include "ui/kit/DayWords.h"

namespace mulvo::kit {
namespace {

const Clip& clipOf(const Clip& clip) { return clip; }
const Clip& clipOf(const Clip* clip) { return *clip; }

// Clips come newest first, so most share the day of the one before: the
// calendar is asked once per day, not once per clip.
template <class Element>
std::vector<DayGroup<Element>> grouped(std::span<Element> clips, Date now) {
    std::vector<DayGroup<Element>> groups;
    DayWords& words = DayWords::current();
    const UDate present = icuDate(secondsSince1970(now));
    const std::int32_t today = words.julianDay(present);
    // The range starts empty, so the first clip always computes its heading.
    std::pair<UDate, UDate> known{0, 0};
    std::string heading;
    std::size_t start = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const UDate when = icuDate(secondsSince1970(clipOf(clips[i]).date));
        // The half-open range comes from dayAround; when the zone skips that midnight the range is
        // empty, and every clip of that day computes its heading again.
        if (when >= known.first && when < known.second) continue;
        std::string next = words.heading(when, words.julianDay(when), today, words.sameYear(when, present));
        known = words.dayAround(when);
        // A new day whose heading equals the running one extends the current run instead of
        // opening a group.
        if (i > 0 && next == heading) continue;
        if (i > 0) groups.push_back({std::move(heading), clips.subspan(start, i - start)});
        heading = std::move(next);
        start = i;
    }
    // The last run is pushed after the loop; an empty list gives no groups.
    if (!clips.empty()) groups.push_back({std::move(heading), clips.subspan(start)});
    return groups;
}

} // namespace

std::vector<DayGroup<const Clip>> groupedByDay(std::span<const Clip> clips, Date now) { return grouped(clips, now); }

std::vector<DayGroup<const Clip* const>> groupedByDay(std::span<const Clip* const> clips, Date now) {
    return grouped(clips, now);
}

} // namespace mulvo::kit
