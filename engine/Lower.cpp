#include "engine/Lower.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "base/Unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mulvo {

namespace {
// The room of a thread's last lower-cased copy, kept for its next scan: a
// fresh copy of a large text faults its pages in anew each time the allocator
// has given the top of the heap back, which doubled the scan of a 256 KiB copy.
std::string& spareRoom() {
    thread_local std::string room;
    return room;
}
// Larger rooms are given back: a rare huge copy must not stay held.
constexpr std::size_t keptRoom = std::size_t{1} << 20;

// Whether the needle's bytes after its first are at `at` + 1 on.
bool holdsRestAt(const char* at, std::string_view needle) {
    std::size_t i = 1;
    while (i < needle.size() && at[i] == needle[i]) ++i;
    return i == needle.size();
}

#if defined(__SSE2__)
// The first start in [at, last] where a needle of two bytes or more occurs:
// sixteen starts at a time, taken where both its first and last bytes match.
// Out of line: the common search, which ends at its first stop, stays lean.
[[gnu::noinline]] const char* findByEnds(const char* at, const char* last, std::string_view needle) {
    const std::size_t tail = needle.size() - 1;
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i final = _mm_set1_epi8(needle[tail]);
    for (; at + 15 <= last; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + tail));
        auto both = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, final))));
        for (; both != 0; both &= both - 1) {
            const char* start = at + std::countr_zero(both);
            if (holdsRestAt(start, needle)) return start;
        }
    }
    for (; at <= last; ++at)
        if (*at == needle[0] && holdsRestAt(at, needle)) return at;
    return nullptr;
}
#endif
} // namespace

Lower::~Lower() {
    std::string& spare = spareRoom();
    if (!made_ || bytes_.capacity() > keptRoom || bytes_.capacity() <= spare.capacity()) return;
    // Kept without the text, which may hold a key.
    ::explicit_bzero(bytes_.data(), bytes_.size());
    bytes_.clear();
    spare.swap(bytes_);
}

std::string_view Lower::bytes() const {
    if (!made_) {
        // A Lower made while another lives takes an empty room.
        bytes_.swap(spareRoom());
        bytes_.assign(text_);
        Unicode::lowerAsciiLetters(bytes_);
        made_ = true;
    }
    return bytes_;
}

std::optional<std::size_t> Lower::find(std::string_view needle, std::size_t from) const {
    if (from >= text_.size()) return std::nullopt;
    if (needle.empty()) return from;
    if (needle.size() > text_.size() - from) return std::nullopt;
    const std::string_view bytes = this->bytes();
    // memchr on the first byte, then an inline compare: the texts are mostly short
    // and the markers a few bytes long, where library calls cost more than the work.
    const char* begin = bytes.data();
    const char* last = begin + (bytes.size() - needle.size());
    const char first = needle[0];
    [[maybe_unused]] std::size_t misses = 0;
    for (const char* at = begin + from; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) break;
        if (holdsRestAt(at, needle)) return static_cast<std::size_t>(at - begin);
#if defined(__SSE2__)
        // Where the first byte is common (a letter in random text), a stop
        // every few tens of bytes costs more than the search by both ends.
        constexpr std::size_t stops = 8, sparse = 48; // bytes a stop, on average
        if (++misses == stops && needle.size() >= 2 && at < begin + from + stops * sparse) {
            const char* found = findByEnds(at + 1, last, needle);
            return found ? std::optional(static_cast<std::size_t>(found - begin)) : std::nullopt;
        }
#endif
    }
    return std::nullopt;
}

TextRange Lower::line(std::size_t at) const {
    if (!indexed_) {
        // Line feeds are the same in the text and its lower-cased copy.
        for (std::size_t feed = text_.find('\n'); feed != std::string_view::npos; feed = text_.find('\n', feed + 1))
            feeds_.push_back(feed);
        indexed_ = true;
    }
    if (at > text_.size()) at = text_.size();
    // The first feed at or after `at`: most callers walk the text forwards, asking
    // about the line last answered or the next one.
    const auto holds = [&](std::size_t index) {
        return index <= feeds_.size() && (index == 0 || feeds_[index - 1] < at) &&
               (index == feeds_.size() || feeds_[index] >= at);
    };
    std::size_t k = lastLine_;
    if (!holds(k) && !holds(++k))
        k = static_cast<std::size_t>(std::lower_bound(feeds_.begin(), feeds_.end(), at) - feeds_.begin());
    lastLine_ = k;
    const auto next = feeds_.begin() + static_cast<std::ptrdiff_t>(k);
    const std::size_t start = next == feeds_.begin() ? 0 : *std::prev(next) + 1;
    const std::size_t end = next == feeds_.end() ? text_.size() : *next + 1;
    return {start, end};
}

} // namespace mulvo
