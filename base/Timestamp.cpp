/*
 * Formats a time_t in one of three fixed layouts, in UTC or local time, with zero-padded fields.
 */
#include "base/Timestamp.h"

#include <array>
#include <cstdio>

namespace mulvo {

std::string timestamp(std::time_t seconds, TimestampForm form) {
    std::tm t{};
    // Only localName uses local time; iso and compact break the seconds down in UTC.
    if (form == TimestampForm::localName)
        ::localtime_r(&seconds, &t);
    else
        ::gmtime_r(&seconds, &t);
    const int year = t.tm_year + 1900;
    const int month = t.tm_mon + 1;
    std::array<char, 96> text{}; // room for any int the fields may hold
    switch (form) {
    case TimestampForm::iso:
        // Zero seconds gives "1970-01-01T00:00:00Z" here and "19700101T000000Z" in compact.
        std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
        break;
    case TimestampForm::compact:
        std::snprintf(text.data(), text.size(), "%04d%02d%02dT%02d%02d%02dZ", year, month, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
        break;
    case TimestampForm::localName:
        std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d-%02d-%02d", year, month, t.tm_mday, t.tm_hour,
                      t.tm_min, t.tm_sec);
        break;
    }
    return text.data();
}

} // namespace mulvo
