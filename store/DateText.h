#pragma once
#include <string>

#include "base/EpochSeconds.h"

namespace mulvo::DateText {

// A date and time for display, in the user's locale and time zone (ICU's
// defaults, taken from the environment): abbreviated date, short time.
std::string abbreviated(Date when);

} // namespace mulvo::DateText
