/*
 * IcuLocale swaps ICU's process-wide default locale and zone for its lifetime, saving the old ones
 * in its initializers before the body changes them; localDate builds times in whichever zone is
 * the default when it is called.
 */
#pragma once
// Fixes ICU's default locale and time zone for a test suite, restoring them afterwards.
#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "base/EpochSeconds.h"

namespace mulvo::test {

class IcuLocale {
public:
    IcuLocale(const char* locale, const char* zone)
        : savedLocale_(icu::Locale::getDefault()),
          savedZone_(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        // adoptDefault takes ownership of the zone it is given, which is why the destructor
        // release()s the saved one rather than letting the unique_ptr delete it.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    }
    ~IcuLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        icu::TimeZone::adoptDefault(savedZone_.release());
    }
    IcuLocale(const IcuLocale&) = delete;
    IcuLocale& operator=(const IcuLocale&) = delete;

private:
    icu::Locale savedLocale_;
    std::unique_ptr<icu::TimeZone> savedZone_;
};

// A wall-clock time in ICU's default zone.
inline Date localDate(int year, int month, int dayOfMonth, int hour, int minute, int second = 0) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    calendar->clear();
    // clear() zeroes fields not set here, such as milliseconds; ICU months count from zero, so
    // March (3) is passed as 2.
    calendar->set(year, month - 1, dayOfMonth, hour, minute, second);
    // getTime gives milliseconds since the epoch, so dividing by 1000 gives seconds.
    return dateFromSeconds(calendar->getTime(status) / 1000.0);
}

} // namespace mulvo::test
