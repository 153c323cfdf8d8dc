#include "engine/Found.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "base/Unicode.h"

namespace mulvo {

namespace {

// Nodes of one size (the first asked for) on a free list, carved from chunks
// kept until the thread ends; other sizes go to new and delete. The library's
// pools spend hundreds of instructions a node finding the pool of its size.
class NodePool final : public std::pmr::memory_resource {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool() override {
        for (std::byte* chunk : chunks_) ::operator delete (chunk, std::align_val_t{alignof(std::max_align_t)});
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t chunkNodes = 512;

    static std::size_t rounded(std::size_t bytes) {
        constexpr std::size_t align = alignof(std::max_align_t);
        return (std::max(bytes, sizeof(Free)) + align - 1) / align * align;
    }
    bool pooled(std::size_t bytes, std::size_t alignment) {
        if (alignment > alignof(std::max_align_t)) return false;
        if (size_ == 0) size_ = rounded(bytes);
        return rounded(bytes) == size_;
    }

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (!pooled(bytes, alignment)) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        if (free_ != nullptr) return std::exchange(free_, free_->next);
        if (next_ == end_) {
            next_ = static_cast<std::byte*>(
                ::operator new (chunkNodes* size_, std::align_val_t{alignof(std::max_align_t)}));
            chunks_.push_back(next_);
            end_ = next_ + chunkNodes * size_;
        }
        return std::exchange(next_, next_ + size_);
    }
    void do_deallocate(void* node, std::size_t bytes, std::size_t alignment) override {
        if (!pooled(bytes, alignment)) return std::pmr::new_delete_resource()->deallocate(node, bytes, alignment);
        free_ = ::new (node) Free{free_};
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::size_t size_ = 0;
    Free* free_ = nullptr;
    std::byte *next_ = nullptr, *end_ = nullptr;
    std::vector<std::byte*> chunks_;
};

} // namespace

std::pmr::memory_resource* Found::nodes() {
    thread_local NodePool pool;
    return &pool;
}

std::size_t Found::characters(TextRange range) const {
    return Unicode::graphemeCount(text_.substr(range.start, range.size()));
}

void Found::add(std::string_view kind, std::string_view id, TextRange range, int priority) {
    // Items starting before the candidate's end, walked back until one ends at or
    // before its start, are all it can overlap. The candidate must beat every one
    // of them before any goes: removing some and then losing to a later one would
    // lose a found secret.
    // Most candidates come after every held one: no walk down the tree.
    const Key end{range.end, 0};
    const auto after = held_.empty() || std::prev(held_.end())->first < end ? held_.end() : held_.lower_bound(end);
    auto first = after;
    std::size_t length = unmeasured;
    if (!range.empty()) {
        while (first != held_.begin()) {
            Held& held = std::prev(first)->second;
            const TextRange& other = held.range;
            if (!other.empty() && other.end <= range.start) break;
            --first;
            if (!other.overlaps(range) || held.priority > priority) continue;
            if (held.priority < priority) return;
            if (held.characters == unmeasured) held.characters = characters(other);
            // No more bytes than the other has characters: no more characters either.
            if (range.size() <= held.characters) return;
            if (length == unmeasured) length = characters(range);
            if (length <= held.characters) return;
        }
    }
    // Last, as the dearest test: in a run of candidates most lose to a held one first.
    if (NotSecret::covers(notSecret_, range)) return;
    for (auto at = first; at != after;) at = at->second.range.overlaps(range) ? held_.erase(at) : std::next(at);
    held_.emplace_hint(after, Key{range.start, added_++}, Held{named(kind), named(id), range, priority, length});
}

std::uint32_t Found::named(std::string_view name) {
    // Most scans find a few kinds: the last ones kept are the likeliest.
    for (std::size_t index = names_.size(); index-- > 0;)
        if (names_[index] == name) return static_cast<std::uint32_t>(index);
    names_.emplace_back(name);
    return static_cast<std::uint32_t>(names_.size() - 1);
}

std::vector<Found::Item> Found::items() const {
    std::vector<std::pair<std::uint64_t, const Held*>> ordered;
    ordered.reserve(held_.size());
    for (const auto& [key, held] : held_) ordered.emplace_back(key.order, &held);
    std::sort(ordered.begin(), ordered.end());
    std::vector<Item> out;
    out.reserve(ordered.size());
    for (const auto& [order, held] : ordered)
        out.push_back(Item{names_[held->kind], names_[held->id], held->range, held->priority});
    return out;
}

std::vector<SecretMatch> Found::result(std::ptrdiff_t limit) const {
    // Already sorted by start, ties in the order found.
    const std::size_t count = limit <= 0 ? 0 : std::min(held_.size(), static_cast<std::size_t>(limit));
    std::vector<SecretMatch> out;
    out.reserve(count);
    for (auto at = held_.begin(); out.size() < count; ++at) {
        const Held& held = at->second;
        out.emplace_back(names_[held.kind], names_[held.id], held.range,
                         std::string(text_.substr(held.range.start, held.range.size())));
    }
    return out;
}

} // namespace mulvo
