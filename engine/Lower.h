#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextRange.h"
#include "engine/Markers.h"

namespace mulvo {

// The scanned text's UTF-8 bytes with ASCII 'A'-'Z' lower-cased, for cheap
// case-insensitive marker searches. Offsets equal offsets into the text. The
// lower-cased copy is made on first use: most lines hold no marker that needs it.
class Lower {
public:
    // `seen` tells which markers the text holds, where the scan knows already.
    // The text must outlive the view.
    explicit Lower(std::string_view text, MarkerSet seen = {}) : text_(text), seen_(seen) {}
    ~Lower();
    Lower(const Lower&) = delete;
    Lower& operator=(const Lower&) = delete;

    std::string_view bytes() const;
    std::size_t size() const { return text_.size(); }

    // First occurrence of needle (compared byte for byte) at or after from.
    std::optional<std::size_t> find(std::string_view needle, std::size_t from = 0) const;
    std::optional<std::size_t> find(TextMarker marker, std::size_t from = 0) const {
        if (seen_.holds(marker) == false) return std::nullopt;
        return find(textOf(marker), from);
    }
    // Where each marker occurs, in one walk over the text for all of them: a
    // search for each walked a long text once a marker. `at[i]` receives the
    // offsets of markers[i] in order, as successive find()s from after the last
    // occurrence would give them; `at` holds one list for each marker.
    void findEach(std::span<const TextMarker> markers, std::span<std::vector<std::size_t>> at) const;
    bool contains(TextMarker marker) const {
        if (const std::optional<bool> held = seen_.holds(marker)) return *held;
        return find(textOf(marker), 0).has_value();
    }
    // False only when the text surely holds none of the markers.
    bool mayHoldAny(MarkerBits markerBits) const { return seen_.mayHoldAny(markerBits); }
    // The line holding offset: after the previous '\n' up to and including the next one.
    TextRange line(std::size_t at) const;

private:
    std::string_view text_;
    MarkerSet seen_;
    mutable std::string bytes_;
    mutable bool made_ = false;
    // Offsets of the text's line feeds, found on the first line() asked: a long
    // line asked about at each of its assignments must not be searched whole each time.
    mutable std::vector<std::size_t> feeds_;
    mutable bool indexed_ = false;
    // Where the last line asked about ends among feeds_.
    mutable std::size_t lastLine_ = 0;
};

} // namespace mulvo
