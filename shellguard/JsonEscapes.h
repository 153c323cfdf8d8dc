#pragma once
#include <array>
#include <utility>

// JSON's one-letter escapes of control characters, read and written alike.
namespace mulvo::JsonEscapes {

inline constexpr std::array<std::pair<char, char>, 5> pairs = {
    {{'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}}};

// The control character a letter stands for, or 0.
constexpr char control(char letter) {
    for (const auto& [l, c] : pairs)
        if (l == letter) return c;
    return 0;
}

// The letter that stands for a control character, or 0.
constexpr char letter(char control) {
    for (const auto& [l, c] : pairs)
        if (c == control) return l;
    return 0;
}

} // namespace mulvo::JsonEscapes
