#pragma once
#include <chrono>
#include <cmath>
#include <optional>

namespace mulvo {

// A point in time as seconds since 1970, fractions kept (the clip record's date type).
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

namespace EpochSeconds {
// The date of a stored number of seconds since 1970; absent for infinities and NaN.
inline std::optional<Date> toDate(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    return Date(std::chrono::duration<double>(seconds));
}
} // namespace EpochSeconds

} // namespace mulvo
