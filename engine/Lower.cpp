#include "engine/Lower.h"

#include <cstring>

namespace mulvo {

namespace {

unsigned pairIndex(unsigned char first, unsigned char second) { return (first & 0x3Fu) << 6 | (second & 0x3Fu); }

} // namespace

Lower::Lower(std::string_view text) : bytes(text) {
    unsigned char previous = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c + 0x20);
            bytes[i] = static_cast<char>(c);
        }
        seenBytes_[c >> 6] |= std::uint64_t{1} << (c & 63);
        if (i > 0) {
            const unsigned pair = pairIndex(previous, c);
            seenPairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
        }
        previous = c;
    }
}

bool Lower::mayContain(std::string_view needle) const {
    unsigned char previous = 0;
    for (std::size_t i = 0; i < needle.size(); ++i) {
        const auto c = static_cast<unsigned char>(needle[i]);
        if ((seenBytes_[c >> 6] >> (c & 63) & 1) == 0) return false;
        if (i > 0) {
            const unsigned pair = pairIndex(previous, c);
            if ((seenPairs_[pair >> 6] >> (pair & 63) & 1) == 0) return false;
        }
        previous = c;
    }
    return true;
}

std::optional<std::size_t> Lower::find(std::string_view needle, std::size_t from) const {
    if (from >= bytes.size()) return std::nullopt;
    if (needle.empty()) return from;
    if (needle.size() > bytes.size() - from || !mayContain(needle)) return std::nullopt;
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

TextRange Lower::line(std::size_t at) const {
    const std::string_view view(bytes);
    if (at > view.size()) at = view.size();
    const std::size_t before = at == 0 ? std::string_view::npos : view.rfind('\n', at - 1);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t after = view.find('\n', at);
    const std::size_t end = after == std::string_view::npos ? view.size() : after + 1;
    return {start, end};
}

} // namespace mulvo
