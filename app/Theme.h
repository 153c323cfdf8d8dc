#pragma once

namespace mulvo {

// The palette of a window: night or day. Every colour derives from `dark`.
struct Theme {
    bool dark = false;

    static const Theme day;
    static const Theme night;

    bool operator==(const Theme&) const = default;
};

inline constexpr Theme Theme::day{false};
inline constexpr Theme Theme::night{true};

} // namespace mulvo
