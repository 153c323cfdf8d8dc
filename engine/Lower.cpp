#include "engine/Lower.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Unicode.h"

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

// A marker findEach looks for: its text, where its next occurrence may start
// and the list of those found.
struct Probe {
    std::string_view needle;
    std::vector<std::size_t>* found = nullptr;
    std::size_t from = 0;
};
constexpr std::size_t maxProbes = 8;

#if defined(__SSE2__)
// Adds `start` to the probe's list when its marker occurs there; its first
// two bytes are known to. Out of line: inlined at each walk, it grew this
// file's batch of the build until the compiler inlined less in the others.
[[gnu::noinline]] void tryStart(std::string_view bytes, std::size_t start, Probe& probe) {
    const std::string_view needle = probe.needle;
    if (start < probe.from) return;
    for (std::size_t i = 2; i < needle.size(); ++i)
        if (bytes[start + i] != needle[i]) return;
    probe.found->push_back(start);
    probe.from = start + needle.size();
}

// Walks the text sixteen starts a step, trying only those where a marker's
// first two bytes stand, for the markers of probes[P...] (each of two
// bytes or more) at once; returns where the steps stopped, short of the end.
template <std::size_t... P>
std::size_t pairStarts(std::string_view bytes, std::array<Probe, maxProbes>& probes, std::index_sequence<P...>) {
    const __m128i firsts[] = {_mm_set1_epi8(probes[P].needle.front())...};
    const __m128i seconds[] = {_mm_set1_epi8(probes[P].needle[1])...};
    // Every marker's whole length stands within the text from each start of a step.
    const std::size_t reach = std::max({probes[P].needle.size()...}) - 1;
    const auto at = [&](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + offset));
    };
    std::size_t start = 0;
    for (; start + 16 + reach <= bytes.size(); start += 16) {
        const __m128i here = at(start), next = at(start + 1);
        const unsigned hits[] = {static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, firsts[P]), _mm_cmpeq_epi8(next, seconds[P]))))...};
        if ((hits[P] | ...) == 0) continue;
        const auto tryEach = [&](unsigned bits, Probe& probe) {
            for (; bits != 0; bits &= bits - 1)
                tryStart(bytes, start + static_cast<std::size_t>(std::countr_zero(bits)), probe);
        };
        (tryEach(hits[P], probes[P]), ...);
    }
    return start;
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
    for (const char* at = begin + from; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) break;
        std::size_t i = 1;
        while (i < needle.size() && at[i] == needle[i]) ++i;
        if (i == needle.size()) return static_cast<std::size_t>(at - begin);
    }
    return std::nullopt;
}

void Lower::findEach(std::span<const TextMarker> markers, std::span<std::vector<std::size_t>> at) const {
    for (std::size_t group = 0; group < markers.size(); group += maxProbes) {
        std::array<Probe, maxProbes> probes;
        std::size_t count = 0;
        [[maybe_unused]] bool pairs = true; // every marker has two bytes or more
        for (std::size_t i = group; i < std::min(markers.size(), group + maxProbes); ++i) {
            const std::string_view needle = textOf(markers[i]);
            if (seen_.holds(markers[i]) == false || needle.empty() || needle.size() > text_.size()) continue;
            probes[count++] = {needle, &at[i]};
            pairs = pairs && needle.size() > 1;
        }
        if (count == 0) continue;
        const std::string_view bytes = this->bytes();
        // The walk leaves the last starts, and a lone marker, to find(): memchr
        // on one first byte steps over a text where it is rare faster than the walk.
        std::size_t start = 0;
#if defined(__SSE2__)
        if (pairs && count > 1) {
            switch (count) {
            case 2: start = pairStarts(bytes, probes, std::make_index_sequence<2>()); break;
            case 3: start = pairStarts(bytes, probes, std::make_index_sequence<3>()); break;
            case 4: start = pairStarts(bytes, probes, std::make_index_sequence<4>()); break;
            case 5: start = pairStarts(bytes, probes, std::make_index_sequence<5>()); break;
            case 6: start = pairStarts(bytes, probes, std::make_index_sequence<6>()); break;
            case 7: start = pairStarts(bytes, probes, std::make_index_sequence<7>()); break;
            default: start = pairStarts(bytes, probes, std::make_index_sequence<8>()); break;
            }
        }
#endif
        for (std::size_t p = 0; p < count; ++p) {
            Probe& probe = probes[p];
            for (std::optional<std::size_t> k = find(probe.needle, std::max(start, probe.from)); k;
                 k = find(probe.needle, *k + probe.needle.size()))
                probe.found->push_back(*k);
        }
    }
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
