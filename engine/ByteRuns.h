#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// For a table whose stops are all ASCII, each at or below `Ceiling` or among
// `Above`: a bit for each of the sixteen bytes at `at` that may be a stop, which
// the table then tells (the bytes up to the ceiling hold more than its stops).
template <char Ceiling, char... Above>
[[gnu::always_inline]] inline unsigned stopCandidates(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Unsigned: no byte of a UTF-8 sequence is a candidate.
    __m128i candidates = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(Ceiling)), bytes);
    ((candidates = _mm_or_si128(candidates, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Above)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(candidates));
}
#endif

// firstStop to the end of the text, sixteen bytes a step, for a table whose
// stops are as stopCandidates takes them. Always inlined: the shell splitter
// asks it at every word, and a call each cost it more than the walk saves.
template <char Ceiling, char... Above>
[[gnu::always_inline]] inline std::size_t firstStopOfFew(const std::array<bool, 256>& stops, std::string_view text,
                                                         std::size_t from) {
#if defined(__SSE2__)
    for (; from + 16 <= text.size(); from += 16)
        for (unsigned candidates = stopCandidates<Ceiling, Above...>(text.data() + from); candidates != 0;
             candidates &= candidates - 1) {
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(candidates));
            if (stops[static_cast<unsigned char>(text[at])]) return at;
        }
#endif
    return firstStop(stops, text, from, text.size());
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
