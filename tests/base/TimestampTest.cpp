/*
 * Sets the local zone through TZ, then checks that iso and compact write the moment in UTC and
 * localName writes local time, with hyphens for colons.
 */
#include "base/Timestamp.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace mulvo {
namespace {

TEST(TimestampTest, EachFormWritesTheSameMoment) {
    const test::ScopedEnv zone("TZ", "UTC+2"); // two hours behind UTC
    ::tzset();
    constexpr std::time_t moment = 1714557605; // 2024-05-01 10:00:05 UTC
    EXPECT_EQ(timestamp(moment, TimestampForm::iso), "2024-05-01T10:00:05Z");
    EXPECT_EQ(timestamp(moment, TimestampForm::compact), "20240501T100005Z");
    EXPECT_EQ(timestamp(moment, TimestampForm::localName), "2024-05-01T08-00-05");
}

} // namespace
} // namespace mulvo
