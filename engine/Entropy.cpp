#include <array>
#include <cmath>

#include "engine/SecretScanner.h"

namespace mulvo {

double SecretScanner::entropy(std::string_view s) {
    if (s.empty()) return 0.0;
    std::array<std::size_t, 256> counts{};
    for (unsigned char byte : s) ++counts[byte];
    const double n = static_cast<double>(s.size());
    double sum = 0.0;
    for (std::size_t count : counts) {
        if (count == 0) continue;
        const double p = static_cast<double>(count) / n;
        sum -= p * std::log2(p);
    }
    return sum;
}

} // namespace mulvo
