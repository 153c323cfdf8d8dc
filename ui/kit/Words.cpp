/*
 * Words dates through the current DayWords, turning each Date into ICU's UDate by way of its
 * seconds since 1970. Counts and name lists are joined in plain English.
 */
#include "ui/kit/Words.h"

#include <cmath>

#include "ui/kit/DayWords.h"

namespace mulvo::kit::Words {

std::string time(Date date) { return DayWords::current().time(icuDate(secondsSince1970(date))); }

std::string ago(Date date, Date now) {
    // A date after `now` gives a negative count and so reads "now".
    const double seconds = secondsSince1970(now) - secondsSince1970(date);
    if (seconds < 60) return "now";
    // Counts are truncated: 119 s reads "1 min", and 7199 s reads "1 h".
    if (seconds < 3600) return std::to_string(static_cast<std::int64_t>(seconds / 60)) + " min";
    if (seconds < 86400) return std::to_string(static_cast<std::int64_t>(seconds / 3600)) + " h";
    DayWords& words = DayWords::current();
    const UDate when = icuDate(secondsSince1970(date));
    // The year is shown only when the date and `now` fall in different years.
    return words.monthDay(when, !words.sameYear(when, icuDate(secondsSince1970(now))));
}

std::string day(Date date, Date now) {
    DayWords& words = DayWords::current();
    const UDate when = icuDate(secondsSince1970(date));
    const UDate today = icuDate(secondsSince1970(now));
    // Julian day numbers let the heading count calendar days in the local zone, not 24-hour spans.
    return words.heading(when, words.julianDay(when), words.julianDay(today), words.sameYear(when, today));
}

std::string fullDate(Date date) { return DayWords::current().fullDate(icuDate(secondsSince1970(date))); }

int hour(Date date) { return DayWords::current().hour(icuDate(secondsSince1970(date))); }

std::pair<Date, Date> dayAround(Date date) {
    const auto [start, end] = DayWords::current().dayAround(icuDate(secondsSince1970(date)));
    // DayWords gives the day's bounds as UDate milliseconds, so each is divided by 1000 to get
    // seconds.
    return {dateFromSeconds(start / 1000), dateFromSeconds(end / 1000)};
}

std::string plural(std::int64_t count, std::string_view singular, std::optional<std::string_view> pluralNoun) {
    std::string text = std::to_string(count) + ' ';
    // Only a count of exactly 1 takes the singular, so 0 reads "0 copies".
    if (count == 1) return text.append(singular);
    if (pluralNoun) return text.append(*pluralNoun);
    return text.append(singular).append("s");
}

std::string names(std::span<const std::string> names) {
    switch (names.size()) {
    case 0: return {};
    case 1: return names[0];
    case 2: return names[0] + " and " + names[1];
    // Three or more names keep only the first: Ann, Bob and Cy read "Ann and 2 more".
    default: return names[0] + " and " + std::to_string(names.size() - 1) + " more";
    }
}

} // namespace mulvo::kit::Words
