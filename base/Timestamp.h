#pragma once
#include <ctime>
#include <string>

namespace mulvo {

// The ways a moment is written into names and files; each stays as it is.
enum class TimestampForm {
    iso,       // "2024-05-01T10:00:00Z", UTC
    compact,   // "20240501T100000Z", UTC
    localName, // "2024-05-01T10-00-00", local time, fit for a file name
};

std::string timestamp(std::time_t seconds, TimestampForm form);

} // namespace mulvo
