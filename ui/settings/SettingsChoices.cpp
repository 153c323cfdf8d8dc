/*
 * Turns the stored seconds, days and Keep values of the Settings choice lists into the labels
 * their segments show.
 */
#include "ui/settings/SettingsChoices.h"

namespace mulvo::settings::Choices {

std::string wipeLabel(std::int64_t seconds) {
    if (seconds == 0) return "Never";
    if (seconds < 120) return std::to_string(seconds) + " s";
    // Division truncates, so 150 seconds reads "2 min".
    return std::to_string(seconds / 60) + " min";
}

std::string ageLabel(std::int64_t days) { return days == 0 ? "Off" : std::to_string(days) + " days"; }

std::string keepLabel(Keep keep) {
    switch (keep) {
    case Keep::day: return "A day";
    case Keep::week: return "A week";
    case Keep::month: return "A month";
    case Keep::quarter: return "3 months";
    case Keep::forever: return "Always";
    }
    return {};
}

} // namespace mulvo::settings::Choices
