// The password table through the full shipped scanner (PasswordCases.h); the
// recall and false-alarm figures per class come from bench/password_figures.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "resources/PasswordCases.h"

namespace mulvo {
namespace {

// False alarms of upstream rules, which apply none of the built-in detectors'
// checks; the figures count them, and this list must stay true.
const std::map<std::string, std::string>& knownAlarms() {
    static const std::map<std::string, std::string> alarms = {
        {"SECRET_KEY = 'please-change-this-for-production-use'", "gitleaks.generic-api-key takes hyphenated words"},
    };
    return alarms;
}

TEST(PasswordCases, EveryCaseHolds) {
    for (const password_cases::Case& c : password_cases::cases()) {
        const auto known = knownAlarms().find(c.text);
        if (known != knownAlarms().end()) {
            EXPECT_NE(password_cases::failure(c), "") << "no false alarm now: take it off the list: " << c.text;
            continue;
        }
        EXPECT_EQ(password_cases::failure(c), "") << "class " << c.group << ": " << c.text;
    }
}

} // namespace
} // namespace mulvo
