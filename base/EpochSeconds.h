#pragma once
#include <chrono>
#include <cmath>
#include <optional>

namespace mulvo {

// A point in time as seconds since 1970, kept as a double so that it survives
// the sealed files' JSON form unchanged.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

inline Date dateFromSeconds(double seconds) { return Date(std::chrono::duration<double>(seconds)); }
inline double secondsSince1970(Date date) { return date.time_since_epoch().count(); }

namespace EpochSeconds {
// The date of a stored number of seconds since 1970; absent for infinities and NaN.
inline std::optional<Date> toDate(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    return dateFromSeconds(seconds);
}
} // namespace EpochSeconds

} // namespace mulvo
