#pragma once
#include <array>
#include <optional>
#include <string_view>

#include <QString>

#include "store/Clip.h"

namespace mulvo::window {

// The Clipboard page's filter by kind, in the order its control shows them.
// The raw values are what a stored choice would hold.
class HistoryFilter {
public:
    enum Case { all, secrets, links, images, files, pinned };
    static constexpr std::array<Case, 6> allCases{all, secrets, links, images, files, pinned};

    constexpr HistoryFilter(Case value = all) : value_(value) {}
    // Exactly the six raw values; nothing for anything else.
    static std::optional<HistoryFilter> fromRawValue(std::string_view raw);

    Case value() const { return value_; }
    std::string_view rawValue() const;
    QString title() const;
    // A link that holds a secret counts as hushed, not as a link.
    bool matches(const Clip& clip) const;

    friend bool operator==(HistoryFilter, HistoryFilter) = default;

private:
    Case value_;
};

} // namespace mulvo::window
