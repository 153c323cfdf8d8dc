/*
 * Turns dates into the words that clip rows and headings show, through ICU: a short time and
 * month-day, weekday and full-date forms for one locale and zone. The forms are built from
 * skeletons, so field order and wording follow the locale. A calendar in the same zone answers
 * field queries and finds a day's bounds. current() keeps one instance per thread and rebuilds it
 * when the default locale or zone changes. A piece ICU fails to make stays null; its text then
 * comes out empty and its fields as 0.
 */
#include "ui/kit/DayWords.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace mulvo::kit {
namespace {

std::unique_ptr<icu::DateFormat> fromSkeleton(icu::DateTimePatternGenerator* generator, const char* skeleton,
                                              const icu::Locale& locale, const icu::TimeZone& zone) {
    if (!generator) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    format->setTimeZone(zone);
    return format;
}

std::string formatted(const icu::DateFormat* format, UDate date) {
    if (!format) return {};
    icu::UnicodeString text;
    format->format(date, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

// ICU counts milliseconds: 1.5 seconds becomes 1500.0.
UDate icuDate(double secondsSince1970) { return secondsSince1970 * 1000.0; }

DayWords::DayWords(const icu::Locale& locale, const icu::TimeZone& zone) {
    time_.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    if (time_) time_->setTimeZone(zone);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) generator.reset();
    monthDay_ = fromSkeleton(generator.get(), "MMMd", locale, zone);
    monthDayYear_ = fromSkeleton(generator.get(), "yMMMd", locale, zone);
    weekday_ = fromSkeleton(generator.get(), "EEEE", locale, zone);
    weekdayMonthDay_ = fromSkeleton(generator.get(), "EEEEMMMMd", locale, zone);
    weekdayMonthDayYear_ = fromSkeleton(generator.get(), "yEEEEMMMMd", locale, zone);
    // status is reset because an ICU call given a status that already failed does nothing.
    status = U_ZERO_ERROR;
    // The calendar adopts the clone, leaving the caller's zone untouched.
    calendar_.reset(icu::Calendar::createInstance(zone.clone(), locale, status));
    if (U_FAILURE(status)) calendar_.reset();
}

DayWords& DayWords::current() {
    // One set per thread, replaced when the default locale or zone changed.
    thread_local std::unique_ptr<DayWords> words;
    thread_local std::string key;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    // The key joins the locale's name and the zone's id with a bar, fetched afresh on each call.
    std::string now = locale.getName();
    now += '|';
    id.toUTF8String(now);
    // A change destroys the old instance, so a reference from an earlier call must not be kept
    // past it.
    if (!words || now != key) {
        words = std::make_unique<DayWords>(locale, *zone);
        key = std::move(now);
    }
    return *words;
}

std::string DayWords::time(UDate date) const { return formatted(time_.get(), date); }
std::string DayWords::monthDay(UDate date, bool withYear) const {
    return formatted(withYear ? monthDayYear_.get() : monthDay_.get(), date);
}
std::string DayWords::fullDate(UDate date) const { return formatted(weekdayMonthDay_.get(), date); }

std::int32_t DayWords::hour(UDate date) { return field(date, UCAL_HOUR_OF_DAY); }

std::int32_t DayWords::julianDay(UDate date) { return field(date, UCAL_JULIAN_DAY); }

// The extended year counts on across eras, which the year field restarts.
bool DayWords::sameYear(UDate date, UDate other) {
    return field(date, UCAL_EXTENDED_YEAR) == field(other, UCAL_EXTENDED_YEAR);
}

// calendar_ is shared with dayAround, so every call sets the time before reading; a failure gives
// 0.
std::int32_t DayWords::field(UDate date, UCalendarDateFields which) {
    if (!calendar_) return 0;
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(date, status);
    const std::int32_t value = calendar_->get(which, status);
    return U_SUCCESS(status) ? value : 0;
}

std::string DayWords::heading(UDate date, std::int32_t julianDay, std::int32_t today, bool thisYear) const {
    // Widened to 64 bits so the subtraction cannot overflow. Today 2460500 and a day 2460496 give
    // 4, so the weekday's name; a later day's negative count also takes that form.
    const std::int64_t days = std::int64_t{today} - julianDay;
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    if (days < 7) return formatted(weekday_.get(), date);
    return formatted(thisYear ? weekdayMonthDay_.get() : weekdayMonthDayYear_.get(), date);
}

std::pair<UDate, UDate> DayWords::dayAround(UDate date) {
    if (!calendar_) return {date, date};
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(date, status);
    // Clears the time of day in the calendar's zone, then adds one calendar day rather than 24
    // hours, so a day with a clock change still ends at the next midnight.
    calendar_->set(UCAL_HOUR_OF_DAY, 0);
    calendar_->set(UCAL_MINUTE, 0);
    calendar_->set(UCAL_SECOND, 0);
    calendar_->set(UCAL_MILLISECOND, 0);
    const UDate start = calendar_->getTime(status);
    calendar_->add(UCAL_DATE, 1, status);
    const UDate end = calendar_->getTime(status);
    // On failure, or when the date falls outside the day found, the day shrinks to the date
    // itself.
    if (U_FAILURE(status) || !(start <= date && date < end)) return {date, date};
    return {start, end};
}

} // namespace mulvo::kit
