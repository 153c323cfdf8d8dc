#pragma once
#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace mulvo {

// A 128-bit identifier; written in the standard upper-case 8-4-4-4-12 form.
struct Uuid {
    std::array<unsigned char, 16> bytes{};

    // A random (version 4) identifier.
    static Uuid random();
    // Accepts either letter case; absent for anything but the 8-4-4-4-12 form.
    static std::optional<Uuid> parse(std::string_view text);
    std::string string() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace mulvo
