#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/Markers.h"
#include "engine/TextRange.h"

namespace mulvo {

// The scanned text's UTF-8 bytes with ASCII 'A'-'Z' lower-cased, for cheap
// case-insensitive marker searches. Offsets equal offsets into the text.
struct Lower {
    std::string bytes;

    // `seen` tells which markers the text holds, where the scan knows already.
    explicit Lower(std::string_view text, MarkerSet seen = {});

    // First occurrence of needle (compared byte for byte) at or after from.
    std::optional<std::size_t> find(std::string_view needle, std::size_t from = 0) const;
    std::optional<std::size_t> find(TextMarker marker, std::size_t from = 0) const;
    bool contains(TextMarker marker) const;
    // The line holding offset: after the previous '\n' up to and including the next one.
    TextRange line(std::size_t at) const;

private:
    MarkerSet seen_;
};

} // namespace mulvo
