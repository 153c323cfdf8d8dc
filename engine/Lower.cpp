#include "engine/Lower.h"

#include <algorithm>
#include <cstring>
#include <iterator>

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
