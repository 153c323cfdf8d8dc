/*
 * Tests SecondUse::built. It returns false on the first call without running the build callback,
 * unless the size passed is at least longInput. On a later call it runs the build once and returns
 * true. Concurrent callers must run the build once and must see its writes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/SecondUse.h"

using mulvo::SecondUse;

TEST(SecondUse, BuildsOnTheSecondUseOrForALongInput) {
    int builds = 0;
    const auto build = [&] { ++builds; };
    SecondUse shortFirst;
    // The first short call neither builds nor reports built; the second call builds; the third
    // does not build again.
    EXPECT_FALSE(shortFirst.built(10, build));
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(shortFirst.built(10, build));
    EXPECT_TRUE(shortFirst.built(10, build));
    EXPECT_EQ(builds, 1);

    SecondUse longFirst;
    EXPECT_TRUE(longFirst.built(SecondUse::longInput, build));
    EXPECT_EQ(builds, 2);
}

TEST(SecondUse, EveryThreadThatTakesTheBuiltFormSeesItFinished) {
    SecondUse use;
    std::atomic<int> builds{0};
    // value is a plain int. If built() could return true before the build's write was visible to
    // that thread, `wrong` would count it.
    int value = 0; // written by the build only, read after built() says true
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                const bool built = use.built(1, [&] {
                    ++builds;
                    value = 42;
                });
                if (built && value != 42) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(builds.load(), 1);
    EXPECT_EQ(wrong.load(), 0);
}
