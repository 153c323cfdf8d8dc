#include "ui/settings/TryToken.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace mulvo::settings::TryToken {
namespace {

// One word from getrandom(2), which blocks only until the kernel's pool is
// first seeded and never returns weak bytes.
std::uint64_t randomWord() {
    std::uint64_t word = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&word);
    std::size_t got = 0;
    while (got < sizeof word) {
        const ssize_t n = ::getrandom(bytes + got, sizeof word - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // Only a kernel without getrandom(2) (before 3.17) gets here.
            std::abort();
        }
    }
    return word;
}

} // namespace

std::optional<std::size_t> pick(std::uint64_t word) {
    constexpr std::uint64_t size = alphabet.size();
    constexpr std::uint64_t threshold = (0 - size) % size; // 2^64 mod size
    const unsigned __int128 product = static_cast<unsigned __int128>(word) * size;
    if (static_cast<std::uint64_t>(product) < threshold) return std::nullopt;
    return static_cast<std::size_t>(product >> 64);
}

std::string make() {
    std::string key(prefix);
    while (key.size() < prefix.size() + randomLength)
        if (const std::optional<std::size_t> index = pick(randomWord())) key += alphabet[*index];
    return key;
}

} // namespace mulvo::settings::TryToken
