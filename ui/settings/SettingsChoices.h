#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "store/Keep.h"

// The choice lists of the Settings page and the label of each choice.
namespace mulvo::settings::Choices {

// Seconds until a hushed secret is wiped; 0 never.
inline constexpr std::array<std::int64_t, 4> wipeDelays{30, 60, 120, 0};
// Days before a key counts as old; 0 is off.
inline constexpr std::array<std::int64_t, 4> oldKeyAges{0, 30, 90, 180};
inline constexpr std::array<Keep, 5> keepCopies{Keep::day, Keep::week, Keep::month, Keep::quarter, Keep::forever};
// No three months for hushed secrets.
inline constexpr std::array<Keep, 4> keepSecrets{Keep::day, Keep::week, Keep::month, Keep::forever};

// "Never"; "30 s" up to 119 seconds; whole minutes from 120: "2 min".
std::string wipeLabel(std::int64_t seconds);
// "Off", else "30 days".
std::string ageLabel(std::int64_t days);
// "A day", "A week", "A month", "3 months", "Always".
std::string keepLabel(Keep keep);

} // namespace mulvo::settings::Choices
