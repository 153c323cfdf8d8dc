#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>

#include "engine/SecretScanner.h"

namespace mulvo {
namespace {

// p * log2(p), p = count / length, for the values of each length up to
// `longest`, worked out once per process: the logarithm was most of an
// entropy's cost, and values share few lengths. Each term is the one the sum
// would compute, so a sum over the table is the same double to the last bit.
// Where the row of values of `length` bytes starts: after one term per count of each shorter length.
constexpr std::size_t rowStart(std::size_t length) { return length * (length - 1) / 2; }

class Terms {
public:
    static constexpr std::size_t longest = 128;

    // The terms for a value of `length` bytes (1 to `longest`), indexed by count - 1.
    const double* row(std::size_t length) {
        if (!ready_[length].load(std::memory_order_acquire)) fill(length);
        return terms_.data() + rowStart(length);
    }

private:
    void fill(std::size_t length) {
        const std::lock_guard lock(filling_);
        if (ready_[length].load(std::memory_order_relaxed)) return;
        const double n = static_cast<double>(length);
        for (std::size_t count = 1; count <= length; ++count) {
            const double p = static_cast<double>(count) / n;
            terms_[rowStart(length) + count - 1] = p * std::log2(p);
        }
        ready_[length].store(true, std::memory_order_release);
    }

    std::array<std::atomic<bool>, longest + 1> ready_{};
    std::mutex filling_;
    std::array<double, rowStart(longest + 1)> terms_{};
};

constinit Terms entropyTerms;

} // namespace

double SecretScanner::entropy(std::string_view s) {
    if (s.empty()) return 0.0;
    // Values are short: only the counts of the bytes they hold are read,
    // found in byte order from a bitmap, so the sum is taken in the same order
    // as over all 256. The counts are the thread's, zero between calls: each
    // one read is set back, so that none is set up and no count of a value stays.
    std::array<std::uint64_t, 4> present{};
    thread_local std::array<std::size_t, 256> counts{};
    const auto tally = [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        ++counts[byte];
        present[byte / 64] |= std::uint64_t{1} << (byte % 64);
    };
    // Four bytes a step: the loop's own test and step cost nearly what a byte's count does.
    std::size_t at = 0;
    for (; at + 4 <= s.size(); at += 4) {
        tally(s[at]);
        tally(s[at + 1]);
        tally(s[at + 2]);
        tally(s[at + 3]);
    }
    for (; at < s.size(); ++at) tally(s[at]);
    // Each count in byte order, set back to zero.
    const auto eachCount = [&](auto add) {
        for (std::size_t index = 0; index < present.size(); ++index)
            for (std::uint64_t left = present[index]; left != 0; left &= left - 1)
                add(std::exchange(counts[index * 64 + static_cast<unsigned>(std::countr_zero(left))], 0));
    };
    double sum = 0.0;
    if (s.size() <= Terms::longest) {
        const double* terms = entropyTerms.row(s.size());
        eachCount([&](std::size_t count) { sum -= terms[count - 1]; });
    } else {
        const double n = static_cast<double>(s.size());
        eachCount([&](std::size_t count) {
            const double p = static_cast<double>(count) / n;
            sum -= p * std::log2(p);
        });
    }
    return sum;
}

} // namespace mulvo
