/*
 * Checks that wholeNumber gives an int64 only for a JSON number whose value is integral and within
 * int64's range, and nullopt for fractions, overflows, strings, booleans and null.
 */
#include "base/JsonNumber.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

TEST(JsonNumberTest, TakesIntegralValuesThatFitAndNothingElse) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> expected;
    };
    // 9.223372036854775808e18 parses to 2^63, one past INT64_MAX, so it is refused, while its
    // negative is exactly INT64_MIN and is taken.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"3.0", 3},
        {"-0.0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, // one past, as an unsigned
        {"9.223372036854775808e18", std::nullopt},
        {"-9.223372036854775808e18", INT64_MIN},
        {"1.5", std::nullopt},
        {"1e300", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(wholeNumber(nlohmann::json::parse(c.json)), c.expected);
    }
}

} // namespace
} // namespace mulvo
