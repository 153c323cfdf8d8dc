#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SecretMatch.h"
#include "engine/TextRange.h"

namespace mulvo {

// The candidate collector of one scan: keeps candidates free of overlaps
// (lower priority number first, then the longer range in characters, then the
// candidate found first), then sorts and cuts them.
class Found {
public:
    struct Item {
        std::string kind;
        std::string id;
        TextRange range;
        int priority = 0;
    };

    explicit Found(std::string_view text) : text_(text) {}

    void add(std::string_view kind, std::string_view id, TextRange range, int priority);
    std::size_t count() const { return items_.size(); }
    const std::vector<Item>& items() const { return items_; }
    std::vector<SecretMatch> result(std::ptrdiff_t limit) const;

private:
    std::string_view text_;
    std::vector<Item> items_;
};

} // namespace mulvo
