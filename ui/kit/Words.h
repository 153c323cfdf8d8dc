#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/EpochSeconds.h"

// The wording the interface repeats everywhere: clock times, ages, day
// headings, counts and short lists of names. Dates are worded in ICU's default
// locale and time zone, as store/DateText words them. Qt-free; main thread.
namespace mulvo::kit::Words {

// The short clock time: "3:07 PM", "15:07".
std::string time(Date date);
// "now" under a minute (and for a date after `now`), then "5 min", "3 h",
// then the abbreviated month and day: "Jan 5", with the year when it is not
// the year of `now`: "Dec 11, 2024".
std::string ago(Date date, Date now);
// "Today", "Yesterday", the weekday within six calendar days, else weekday,
// month and day: "Monday, January 5", with the year when it is not the year of
// `now`: "Monday, December 1, 2025". Days are counted on the calendar of the
// local zone, not in 24-hour spans.
std::string day(Date date, Date now);
// The full weekday, month and day in the locale's order: "Sunday, December 13".
std::string fullDate(Date date);
// The hour of the day, 0 to 23, on the local clock.
int hour(Date date);
// The local calendar day that holds `date`, as [start, end).
std::pair<Date, Date> dayAround(Date date);
// "1 copy", "0 copies", "2 keys": the plural noun, or the singular with "s".
std::string plural(std::int64_t count, std::string_view singular, std::optional<std::string_view> pluralNoun);
// "", "Ann", "Ann and Bob", "Ann and 2 more".
std::string names(std::span<const std::string> names);

} // namespace mulvo::kit::Words
