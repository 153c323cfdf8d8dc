#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextRange.h"
#include "engine/NodeAllocator.h"
#include "engine/NotSecret.h"
#include "engine/SecretMatch.h"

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

    explicit Found(std::string_view text) : text_(text), notSecret_(text) {}

    // A kind or an id, kept once. A reader that adds many findings of one kind
    // names it once and adds them by name, without the texts compared each time.
    using Name = std::uint32_t;
    Name name(std::string_view text);

    void add(std::string_view kind, std::string_view id, TextRange range, int priority);
    void add(Name kind, Name id, TextRange range, int priority);
    std::size_t count() const { return held_.size(); }
    // The items held, in the order they were added.
    std::vector<Item> items() const;
    std::vector<SecretMatch> result(std::ptrdiff_t limit) const;

private:
    // Held items ordered by range start, then by the order they came in: since
    // they never overlap, the items a candidate overlaps form one run.
    struct Key {
        std::size_t start;
        std::uint64_t order;
        auto operator<=>(const Key&) const = default;
    };
    // Kinds and ids are a handful of texts repeated over thousands of
    // findings: each is kept once, in `names_`, and held by its index.
    struct Held {
        Name kind, id;
        TextRange range;
        int priority;
        std::size_t characters;
    };
    static constexpr std::size_t unmeasured = static_cast<std::size_t>(-1);

    std::size_t characters(TextRange range) const;
    // Holds the candidate if it wins, with the kind and id `names` gives then.
    template <typename Names>
    void admit(TextRange range, int priority, Names names);

    std::string_view text_;
    NotSecret::Text notSecret_;
    std::vector<std::string> names_;
    // A text full of findings adds and drops thousands of nodes: they come
    // from a free list kept by the thread, which holds them for its next scans.
    std::map<Key, Held, std::less<>, NodeAllocator<std::pair<const Key, Held>>> held_;
    std::uint64_t added_ = 0;
};

} // namespace mulvo
