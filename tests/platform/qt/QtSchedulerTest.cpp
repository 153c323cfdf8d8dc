#include <cmath>

#include <gtest/gtest.h>

#include "platform/qt/QtScheduler.h"
#include "support/DesktopSupport.h"

namespace mulvo {
namespace {

using test::waitUntil;

TEST(QtSchedulerTest, RunsOnceRepeatsAndCancels) {
    QtScheduler scheduler;
    int once = 0, repeated = 0, cancelled = 0;
    const TimerHandle single = scheduler.after(Seconds(0.02), [&] { ++once; });
    const TimerHandle dropped = scheduler.after(Seconds(0.02), [&] { ++cancelled; });
    TimerHandle repeating;
    repeating = scheduler.every(Seconds(0.01), [&] {
        if (++repeated == 3) repeating.cancel();
    });
    dropped.cancel();
    EXPECT_TRUE(single.pending());
    EXPECT_TRUE(waitUntil([&] { return once == 1 && repeated == 3; }));
    EXPECT_FALSE(single.pending());
    EXPECT_FALSE(repeating.pending());
    // Nothing fires late: a one-shot runs once, a cancelled task never.
    const TimerHandle marker = scheduler.after(Seconds(0.05), [] {});
    EXPECT_TRUE(waitUntil([&] { return !marker.pending(); }));
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    EXPECT_EQ(cancelled, 0);
}

// A delay longer than one QTimer run (here shortened to 20 ms) is run in steps
// and never early; no delay at all runs on the next turn of the loop.
TEST(QtSchedulerTest, LongDelaysRunInStepsAndNeverEarly) {
    using Clock = std::chrono::steady_clock;
    QtScheduler scheduler(Seconds(0.02));
    const auto start = Clock::now();
    Clock::time_point onceAt{}, secondRepeatAt{};
    int repeats = 0, immediate = 0;
    const TimerHandle once = scheduler.after(Seconds(0.1), [&] { onceAt = Clock::now(); });
    TimerHandle repeating;
    repeating = scheduler.every(Seconds(0.06), [&] {
        if (++repeats == 2) {
            secondRepeatAt = Clock::now();
            repeating.cancel();
        }
    });
    for (const double delay : {0.0, -1.0, std::nan("")}) scheduler.after(Seconds(delay), [&] { ++immediate; });
    EXPECT_EQ(immediate, 0);
    ASSERT_TRUE(waitUntil([&] { return onceAt != Clock::time_point{} && repeats == 2 && immediate == 3; }));
    EXPECT_GE(onceAt - start, std::chrono::milliseconds(100));
    EXPECT_GE(secondRepeatAt - start, std::chrono::milliseconds(120));
    EXPECT_FALSE(once.pending());
    EXPECT_FALSE(repeating.pending());
    once.cancel(); // after it ran: harmless
    const TimerHandle marker = scheduler.after(Seconds(0.1), [] {});
    EXPECT_TRUE(waitUntil([&] { return !marker.pending(); }));
    EXPECT_EQ(repeats, 2);
}

} // namespace
} // namespace mulvo
