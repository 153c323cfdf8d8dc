#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>

namespace mulvo {

// When to build the faster form of something (JIT code, a complete transition
// table) that costs more to build than one short use of the plain form: a
// one-shot caller (the checker) uses each thing once, on a short input. So the
// first use over a short input takes the plain form; the second use, or any use
// over a long input, builds the faster form once and every later use, on any
// thread, takes it. Uses in flight on the plain form are never disturbed.
class SecondUse {
public:
    static constexpr std::size_t longInput = 4096;

    // True when this use takes the built form; the first such use, on whichever
    // thread, runs `build`, and every one returns only once it has finished.
    template <typename Build>
    bool built(std::size_t inputSize, Build&& build) {
        if (built_.load(std::memory_order_acquire)) return true;
        if (!used_.exchange(true, std::memory_order_relaxed) && inputSize < longInput) return false;
        std::call_once(once_, [&] {
            build();
            built_.store(true, std::memory_order_release);
        });
        return true;
    }

private:
    std::atomic<bool> used_{false};
    std::atomic<bool> built_{false};
    std::once_flag once_;
};

} // namespace mulvo
