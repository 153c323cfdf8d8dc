/*
 * Formats a Date with ICU's medium date style and short time style, in the default locale and
 * zone; it returns an empty string when ICU gives no formatter.
 */
#include "store/DateText.h"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace mulvo::DateText {

std::string abbreviated(Date when) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!format) return {};
    icu::UnicodeString text;
    format->format(static_cast<UDate>(secondsSince1970(when) * 1000.0), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace mulvo::DateText
