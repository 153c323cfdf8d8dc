#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/SecretScanner.h"

namespace mulvo {

double SecretScanner::entropy(std::string_view s) {
    if (s.empty()) return 0.0;
    // Values are short: only the counts of the bytes they hold are set up and
    // read, found in byte order from a bitmap, so the sum is taken in the same
    // order as over all 256.
    std::array<std::uint64_t, 4> present{};
    std::array<std::size_t, 256> counts; // read only where `present` is set
    for (const unsigned char byte : s) {
        std::uint64_t& word = present[byte / 64];
        const std::uint64_t bit = std::uint64_t{1} << (byte % 64);
        counts[byte] = (word & bit) != 0 ? counts[byte] + 1 : 1;
        word |= bit;
    }
    const double n = static_cast<double>(s.size());
    double sum = 0.0;
    for (std::size_t index = 0; index < present.size(); ++index) {
        for (std::uint64_t left = present[index]; left != 0; left &= left - 1) {
            const std::size_t byte = index * 64 + static_cast<std::size_t>(std::countr_zero(left));
            const double p = static_cast<double>(counts[byte]) / n;
            sum -= p * std::log2(p);
        }
    }
    return sum;
}

} // namespace mulvo
