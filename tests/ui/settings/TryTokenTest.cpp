/*
 * Tests the generator of made-up example keys used in onboarding. pick turns a 64-bit random word
 * into an index into the 62-character alphabet, or rejects it. make builds a 40-character key from
 * the four-character prefix and 36 picked characters, and masked is the prefix followed by 32
 * bullets.
 */
#include "ui/settings/TryToken.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>

namespace mulvo::settings {
namespace {

// As the case comments show, the word times 62 is split into 64-bit halves. The upper half is the
// index and a low lower half is rejected: 1 gives 62 and is kept with index 0, while 2^63 gives
// exactly 31 × 2^64, a lower half of 0, and is rejected.
TEST(TryTokenTest, WordsRejectedByTheLowerHalfAndIndicesFromTheUpper) {
    constexpr std::uint64_t half = std::uint64_t(1) << 63;
    const struct {
        std::uint64_t word;
        std::optional<std::size_t> index;
    } cases[] = {
        {0, std::nullopt},    // lower half 0
        {half, std::nullopt}, // 31 × 2^64 exactly
        {1, 0},               // lower half 62
        {half + 1, 31},       // 31 × 2^64 + 62
        {std::numeric_limits<std::uint64_t>::max(), 61},
    };
    for (const auto& c : cases) EXPECT_EQ(TryToken::pick(c.word), c.index) << c.word;
}

TEST(TryTokenTest, KeysAreWellFormedDifferentAndUniform) {
    constexpr int keys = 10000;
    std::set<std::string> seen;
    std::array<long, 128> counts{};
    for (int i = 0; i < keys; ++i) {
        // Every one of 10,000 keys must have the right length, prefix and alphabet, and all must
        // differ from each other and from the masked form.
        const std::string key = TryToken::make();
        ASSERT_EQ(key.size(), 40U);
        ASSERT_TRUE(key.starts_with("ghp_")) << key;
        for (const char c : key.substr(4)) {
            ASSERT_NE(TryToken::alphabet.find(c), std::string_view::npos) << key;
            ++counts[static_cast<unsigned char>(c)];
        }
        seen.insert(key);
        EXPECT_NE(key, TryToken::masked);
    }
    EXPECT_EQ(seen.size(), std::size_t(keys));

    // Chi-square over the 62 characters, 61 degrees of freedom: mean 61,
    // spread about 11; 150 lies beyond any honest draw (p below 1e-9).
    const double expected = keys * 36.0 / 62;
    double chiSquare = 0;
    for (const char c : TryToken::alphabet) {
        const double off = double(counts[static_cast<unsigned char>(c)]) - expected;
        chiSquare += off * off / expected;
    }
    EXPECT_LT(chiSquare, 150);
}

TEST(TryTokenTest, TheMaskedFormIsThePrefixAndThirtyTwoBullets) {
    std::string expected = "ghp_";
    for (int i = 0; i < 32; ++i) expected += "\u2022";
    EXPECT_EQ(TryToken::masked, expected);
}

} // namespace
} // namespace mulvo::settings
