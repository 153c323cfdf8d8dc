#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace mulvo {

// Blocks of one size on a free list, carved from chunks held until the thread
// ends. A container that adds and drops thousands of nodes a call takes them
// from here in a few instructions, where the heap or a pool resource spends
// hundreds finding a block of the size.
class FreeList {
public:
    // Blocks of `bytes`, a multiple of their alignment, which divides `alignment`;
    // a free block holds the link to the next, so each is also aligned for one.
    explicit FreeList(std::size_t bytes)
        : size_((std::max(bytes, sizeof(Free)) + alignof(Free) - 1) / alignof(Free) * alignof(Free)) {}
    FreeList(const FreeList&) = delete;
    FreeList& operator=(const FreeList&) = delete;
    ~FreeList() {
        for (std::byte* chunk : chunks_) ::operator delete (chunk, std::align_val_t{alignment});
    }

    void* take() {
        if (free_ != nullptr) return std::exchange(free_, free_->next);
        if (next_ == end_) {
            const std::size_t bytes = chunkBlocks * size_;
            next_ = static_cast<std::byte*>(::operator new (bytes, std::align_val_t{alignment}));
            chunks_.push_back(next_);
            end_ = next_ + bytes;
        }
        return std::exchange(next_, next_ + size_);
    }
    void give(void* block) { free_ = ::new (block) Free{free_}; }

    static constexpr std::size_t alignment = alignof(std::max_align_t);

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t chunkBlocks = 512;

    std::size_t size_;
    Free* free_ = nullptr;
    std::byte *next_ = nullptr, *end_ = nullptr;
    std::vector<std::byte*> chunks_;
};

// An allocator of single nodes from a free list of their size kept by the
// thread; arrays go to std::allocator. A node must be freed by the thread that
// took it, as the containers of one call are.
template <typename T>
class NodeAllocator {
public:
    using value_type = T;

    NodeAllocator() = default;
    template <typename U>
    NodeAllocator(const NodeAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        if (count != 1) return std::allocator<T>{}.allocate(count);
        return static_cast<T*>(nodes().take());
    }
    void deallocate(T* node, std::size_t count) noexcept {
        if (count != 1) return std::allocator<T>{}.deallocate(node, count);
        nodes().give(node);
    }

    template <typename U>
    bool operator==(const NodeAllocator<U>& /*other*/) const noexcept {
        return true;
    }

private:
    static_assert(alignof(T) <= FreeList::alignment);
    static FreeList& nodes() {
        thread_local FreeList list(sizeof(T));
        return list;
    }
};

} // namespace mulvo
