#pragma once
#include <cstddef>

namespace mulvo {

// A half-open range of UTF-8 byte offsets into a text.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - start; }
    bool empty() const { return end <= start; }
    // Touching ranges do not overlap, and an empty range overlaps nothing.
    bool overlaps(const TextRange& other) const {
        return !empty() && !other.empty() && start < other.end && other.start < end;
    }
    bool operator==(const TextRange&) const = default;
};

} // namespace mulvo
