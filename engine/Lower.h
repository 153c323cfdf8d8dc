#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/TextRange.h"

namespace mulvo {

// The scanned text's UTF-8 bytes with ASCII 'A'-'Z' lower-cased, for cheap
// case-insensitive marker searches. Offsets equal offsets into the text.
struct Lower {
    std::string bytes;

    explicit Lower(std::string_view text);

    // First occurrence of needle (compared byte for byte) at or after from.
    std::optional<std::size_t> find(std::string_view needle, std::size_t from = 0) const;
    bool contains(std::string_view needle) const { return find(needle, 0).has_value(); }
    // The line holding offset: after the previous '\n' up to and including the next one.
    TextRange line(std::size_t at) const;

private:
    // False when some byte or pair of adjacent bytes of needle occurs nowhere in the
    // text: most markers are absent from most texts, and this says so without a search.
    bool mayContain(std::string_view needle) const;

    std::array<std::uint64_t, 4> seenBytes_{};  // one bit per byte value
    std::array<std::uint64_t, 64> seenPairs_{}; // one bit per pair, by the low six bits of each byte
};

} // namespace mulvo
