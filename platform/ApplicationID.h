#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace mulvo {

// This program's own identifier: its desktop-file id, settings folder, log
// ident, keyring service. Names derived from it are built by applicationIDWith.
inline constexpr std::string_view applicationID = "studio.orlimont.mulvo";

namespace detail {
template <std::size_t N>
struct IDSuffix {
    char text[N];
    consteval IDSuffix(const char (&suffix)[N]) { std::copy_n(suffix, N, text); }
};

template <IDSuffix suffix>
inline constexpr auto applicationIDWithText = [] {
    std::array<char, applicationID.size() + sizeof(suffix.text)> joined{};
    std::copy(applicationID.begin(), applicationID.end(), joined.begin());
    std::copy_n(suffix.text, sizeof(suffix.text), joined.begin() + applicationID.size());
    return joined;
}();
} // namespace detail

// The identifier followed by `suffix`, as a compile-time constant (".demo" gives
// "<identifier>.demo"), null-terminated for C interfaces.
template <detail::IDSuffix suffix>
inline constexpr std::string_view applicationIDWith{detail::applicationIDWithText<suffix>.data(),
                                                    detail::applicationIDWithText<suffix>.size() - 1};

} // namespace mulvo
