#pragma once
#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mulvo {

// Where `needle` first occurs in `text` at or after `from`, or npos, as
// text.find(needle, from). Sixteen starts a step are tried by the needle's
// first and last bytes at once: memchr on the first byte alone stops at each
// of them, every few tens of bytes for a letter, a dash or a colon, and each
// stop costs a call.
inline std::size_t findByEnds(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t size = needle.size();
    if (size < 2 || from > text.size() || text.size() - from < size) return text.find(needle, from);
    const std::size_t last = text.size() - size; // the last start
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i final = _mm_set1_epi8(needle[size - 1]);
    // The second load ends at the text's last byte when the step's last start is `last`.
    for (; at + 15 <= last; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + size - 1));
        auto both = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, final))));
        for (; both != 0; both &= both - 1) {
            const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(both));
            if (std::memcmp(text.data() + start + 1, needle.data() + 1, size - 2) == 0) return start;
        }
    }
#endif
    for (; at <= last; ++at)
        if (text[at] == needle[0] && text.substr(at, size) == needle) return at;
    return std::string_view::npos;
}

} // namespace mulvo
