#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "store/Clip.h"

namespace mulvo::kit {

// A run of clips under one day heading: a view of the caller's list, which
// must outlive it (a clip's text can be a megabyte; nothing is copied).
template <class Element>
struct DayGroup {
    std::string day;
    std::span<Element> clips;

    bool operator==(const DayGroup&) const = default;
};

// Cuts the clips, in their order, into runs of one Words::day heading seen at
// `now`. Nothing is sorted: a heading that comes back starts a new run.
std::vector<DayGroup<const Clip>> groupedByDay(std::span<const Clip> clips, Date now);
// The same over a list of the caller's clips, such as those a search kept.
std::vector<DayGroup<const Clip* const>> groupedByDay(std::span<const Clip* const> clips, Date now);

} // namespace mulvo::kit
