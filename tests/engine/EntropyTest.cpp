/*
 * Checks that SecretScanner::entropy gives exactly the same doubles as a plain Shannon sum over
 * byte counts. It tests a few fixed strings and generated texts of every length from 1 to 300
 * bytes, then runs the same comparison on four threads at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/SecretScanner.h"

namespace {

// The sum as first written, over all 256 byte values: what every threshold was set against.
double plainEntropy(std::string_view s) {
    if (s.empty()) return 0.0;
    std::array<std::size_t, 256> counts{};
    for (const unsigned char byte : s) ++counts[byte];
    const double n = static_cast<double>(s.size());
    double sum = 0.0;
    for (const std::size_t count : counts) {
        // Skipping zero counts avoids log2(0), whose negative infinity times zero would make the
        // sum NaN.
        if (count == 0) continue;
        const double p = static_cast<double>(count) / n;
        // For "a1b2c3d4", each of eight bytes has p = 1/8 and adds 1/8 * 3, giving exactly 3;
        // "aaaa" has p = 1 and gives 0.
        sum -= p * std::log2(p);
    }
    return sum;
}

// Texts of every length around the table's, from one byte repeated to every byte different.
std::vector<std::string> textsOfEachLength() {
    std::mt19937 random(11);
    std::vector<std::string> texts;
    for (std::size_t length = 1; length <= 300; ++length) {
        for (const int alphabet : {1, 2, 16, 64, 256}) {
            std::uniform_int_distribution<int> pick(0, alphabet - 1);
            std::string text;
            // Each byte is 0x20 plus pick modulo 224, so alphabet 1 repeats a single space.
            for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(0x20 + pick(random) % 224);
            texts.push_back(text);
        }
    }
    return texts;
}

} // namespace

TEST(Entropy, SameBitsAsThePlainSum) {
    EXPECT_EQ(mulvo::SecretScanner::entropy(""), 0.0);
    EXPECT_EQ(mulvo::SecretScanner::entropy("a1b2c3d4"), 3.0); // a threshold's own value
    EXPECT_EQ(mulvo::SecretScanner::entropy("aaaa"), 0.0);
    for (const std::string& text : textsOfEachLength())
        ASSERT_EQ(mulvo::SecretScanner::entropy(text), plainEntropy(text)) << text.size() << " bytes: " << text;
}

TEST(Entropy, ThreadsFillingTheSameLengthsAgree) {
    const std::vector<std::string> texts = textsOfEachLength();
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([&texts, &count = wrong[t]] {
            for (const std::string& text : texts)
                count += mulvo::SecretScanner::entropy(text) != plainEntropy(text) ? 1 : 0;
        });
    for (std::thread& thread : threads) thread.join();
    for (const int count : wrong) EXPECT_EQ(count, 0);
}
