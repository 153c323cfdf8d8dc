#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>

namespace mulvo {

// One `Each` per rule, made from the rule's regex the first time a scan asks
// for it. A scan marks few rules: a table of every rule's object would fault in
// pages of fresh memory that the checker, started for each command, never reads.
// Safe to use from several threads at once; two threads that ask first at once
// may each make one, and the one that is not kept is dropped.
template <class Each>
class MadeOnUse {
public:
    explicit MadeOnUse(std::size_t size) : slots_(std::make_unique<std::atomic<Each*>[]>(size)), size_(size) {}
    ~MadeOnUse() {
        for (std::size_t number = 0; number < size_; ++number) delete slots_[number].load(std::memory_order_relaxed);
    }
    MadeOnUse(const MadeOnUse&) = delete;
    MadeOnUse& operator=(const MadeOnUse&) = delete;

    // The object of rule `number`, made from `regex` (which must outlive this
    // table) if it is not there yet.
    const Each& at(std::size_t number, std::string_view regex) const {
        std::atomic<Each*>& slot = slots_[number];
        Each* kept = slot.load(std::memory_order_acquire);
        if (kept) return *kept;
        auto made = std::make_unique<Each>(regex);
        if (slot.compare_exchange_strong(kept, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
            return *made.release();
        return *kept;
    }

private:
    std::unique_ptr<std::atomic<Each*>[]> slots_;
    std::size_t size_;
};

} // namespace mulvo
