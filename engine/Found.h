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

    explicit Found(std::string_view text);
    Found(const Found&) = delete;
    Found& operator=(const Found&) = delete;
    ~Found();

    // A kind or an id, kept once. A reader that adds many findings of one kind
    // names it once and adds them by name, without the texts compared each time.
    using Name = std::uint32_t;
    Name name(std::string_view text);

    void add(std::string_view kind, std::string_view id, TextRange range, int priority);
    void add(Name kind, Name id, TextRange range, int priority);
    std::size_t count() const { return held_.size() + run_.size(); }
    // The items held, in the order they were added.
    std::vector<Item> items() const;
    std::vector<SecretMatch> result(std::ptrdiff_t limit) const;

private:
    // Held items are ordered by range start, then by the order they came in:
    // since they never overlap, the items a candidate overlaps stand together.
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

    struct Entry {
        Key key;
        Held held;
    };

    std::size_t characters(TextRange range) const;
    // Holds the candidate if it wins, with the kind and id `names` gives then.
    template <typename Names>
    void admit(TextRange range, int priority, Names names);
    // Whether the candidate loses to one of the items in [first, after), walked
    // back from `after` (at most to where none can overlap it); `first` ends
    // at the first item it may overlap.
    template <typename Iterator>
    bool losesTo(Iterator& first, Iterator after, Iterator begin, TextRange range, int priority, std::size_t& length);
    static Held& heldOf(Entry& entry) { return entry.held; }
    static Held& heldOf(std::pair<const Key, Held>& node) { return node.second; }
    // Moves the run into the tree, after its items.
    void settleRun();

    std::string_view text_;
    NotSecret::Text notSecret_;
    std::vector<std::string> names_;
    // The names of the last finding added by its texts.
    Name lastKind_ = 0, lastId_ = 0;
    // A reader adds its findings in text order. Those that start at or after
    // every held item's start are appended to `run_`, which a text full of
    // findings makes long: a vector, not a tree, takes them. A candidate that
    // starts before moves the run into the tree, `held_`, and goes there; every
    // item of the run comes after every item of the tree. The run's room is
    // kept by the thread for its next scan: it holds offsets and numbers only.
    std::vector<Entry> run_;
    static std::vector<Entry>& spareRun();
    // The tree's nodes come from a free list kept by the thread, which holds
    // them for its next scans.
    std::map<Key, Held, std::less<>, NodeAllocator<std::pair<const Key, Held>>> held_;
    // No item of the tree ends after `heldEnd_` (a candidate starting there
    // overlaps none of them) or starts after `heldLast_`. Neither comes back
    // when items go: a bound too high only costs a search.
    std::size_t heldEnd_ = 0;
    std::size_t heldLast_ = 0;
    std::uint64_t added_ = 0;
};

} // namespace mulvo
