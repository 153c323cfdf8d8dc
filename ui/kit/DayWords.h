#pragma once
#include <memory>
#include <string>
#include <utility>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>

// The ICU formatters and calendar behind Words, built once per locale and
// time zone: building them costs far more than formatting with them.
namespace mulvo::kit {

class DayWords {
public:
    // The set for ICU's default locale and zone as they are now.
    static DayWords& current();

    std::string time(UDate date) const;
    // "Jan 5", or "Jan 5, 2025" with `withYear`.
    std::string monthDay(UDate date, bool withYear = false) const;
    // The full weekday, month and day: "Sunday, December 13".
    std::string fullDate(UDate date) const;
    // The hour of the day of `date` in the local zone, 0 to 23.
    std::int32_t hour(UDate date);
    // The calendar day of `date` in the local zone.
    std::int32_t julianDay(UDate date);
    // Whether two dates fall in one year of the local calendar.
    bool sameYear(UDate date, UDate other);
    // The heading of a date on `julianDay` seen on day `today`; the year shows
    // in a full date unless `thisYear`.
    std::string heading(UDate date, std::int32_t julianDay, std::int32_t today, bool thisYear) const;
    // The local day that holds `date`, as [start, end); empty when the zone
    // skips that day's midnight.
    std::pair<UDate, UDate> dayAround(UDate date);

    DayWords(const icu::Locale& locale, const icu::TimeZone& zone);

private:
    // One field of `date` on the local calendar; 0 when ICU fails.
    std::int32_t field(UDate date, UCalendarDateFields which);

    std::unique_ptr<icu::DateFormat> time_, monthDay_, monthDayYear_, weekday_, weekdayMonthDay_, weekdayMonthDayYear_;
    std::unique_ptr<icu::Calendar> calendar_;
};

// ICU's form of a date: milliseconds since 1970.
UDate icuDate(double secondsSince1970);

} // namespace mulvo::kit
