#pragma once
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace mulvo {

// A table of `bytes`, added to those `base` holds: looked up, not searched,
// where every byte of a long text is asked about.
constexpr std::array<bool, 256> byteTable(std::string_view bytes, std::array<bool, 256> base = {}) {
    for (const char c : bytes) base[static_cast<unsigned char>(c)] = true;
    return base;
}

// The first offset in [from, to) whose byte `stops` holds, or `to`. Eight
// bytes a step, their lookups or'ed: the runs of plain bytes in a long line
// are read at half the instructions a byte at a time takes.
inline std::size_t firstStop(const std::array<bool, 256>& stops, std::string_view text, std::size_t from,
                             std::size_t to) {
    // As a number, so that the eight are or'ed without a branch each.
    const auto stopAt = [&](std::size_t at) -> unsigned { return stops[static_cast<unsigned char>(text[at])]; };
    for (; from + 8 <= to; from += 8)
        if ((stopAt(from) | stopAt(from + 1) | stopAt(from + 2) | stopAt(from + 3) | stopAt(from + 4) |
             stopAt(from + 5) | stopAt(from + 6) | stopAt(from + 7)) != 0)
            break;
    while (from < to && !stopAt(from)) ++from;
    return from;
}

// From this length on, a literal is looked for with memmem.
constexpr std::size_t longLiteral = 8;

// Where `needle` first occurs in `text` at or after `from`, or npos. A long
// needle goes to memmem, which steps over the text by up to its length; find
// stops memchr at every occurrence of its first byte, every few tens of bytes
// of random text for a letter.
inline std::size_t findLiteral(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() < longLiteral || from > text.size()) return text.find(needle, from);
    const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

} // namespace mulvo
