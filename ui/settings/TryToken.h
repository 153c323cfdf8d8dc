#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mulvo::settings {

// The made-up key of the onboarding's last step: a classic GitHub personal
// access token, "ghp_" and 36 letters and digits from the system's secure
// random source.
namespace TryToken {

inline constexpr std::string_view prefix = "ghp_";
inline constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t randomLength = 36;
// What the step shows in place of the key: the prefix and 32 bullets.
inline constexpr std::string_view masked = "ghp_••••••••••••••••••••••••••••••••";

// The alphabet index that the 64-bit `word` gives by multiply-and-reject: the
// upper half of word × 62, absent when the lower half falls below 2^64 mod 62,
// where a plain product would favour the first characters.
std::optional<std::size_t> pick(std::uint64_t word);

// A new key at each call.
std::string make();

} // namespace TryToken
} // namespace mulvo::settings
