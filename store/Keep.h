/*
 * Keep names the retention periods of the clip history; KeepPeriod turns each one into a length in
 * seconds and into and back from its lower-case name.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace mulvo {

// How long clips stay in the history.
enum class Keep { day, week, month, quarter, forever };

namespace KeepPeriod {
inline constexpr std::array<Keep, 5> allCases = {Keep::day, Keep::week, Keep::month, Keep::quarter, Keep::forever};

// The period in seconds; absent for forever.
constexpr std::optional<double> seconds(Keep keep) {
    switch (keep) {
    case Keep::day: return 86400.0;
    case Keep::week: return 604800.0;
    // Thirty days of 86,400 seconds; quarter below is ninety days.
    case Keep::month: return 2592000.0;
    case Keep::quarter: return 7776000.0;
    case Keep::forever: return std::nullopt;
    }
    return std::nullopt;
}

constexpr std::string_view name(Keep keep) {
    constexpr std::array<std::string_view, 5> names = {"day", "week", "month", "quarter", "forever"};
    // Indexed by the enumerator's value, so this list must follow the enum's order.
    return names[static_cast<std::size_t>(keep)];
}

constexpr std::optional<Keep> named(std::string_view text) {
    // Exact, case-sensitive match: "Day" gives nothing.
    for (Keep keep : allCases)
        if (name(keep) == text) return keep;
    return std::nullopt;
}
} // namespace KeepPeriod

} // namespace mulvo
