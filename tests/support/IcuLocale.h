#pragma once
// Fixes ICU's default locale and time zone for a test suite, restoring them afterwards.
#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace mulvo::test {

class IcuLocale {
public:
    IcuLocale(const char* locale, const char* zone)
        : savedLocale_(icu::Locale::getDefault()),
          savedZone_(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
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

} // namespace mulvo::test
