#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "program/SingleInstance.h"
#include "support/DesktopSupport.h"
#include "support/SilentPeers.h"
#include "support/TempFolder.h"

namespace mulvo::test {
namespace {

class SingleInstancePeersTest : public testing::Test {
protected:
    void listen(SingleInstance& instance) {
        ASSERT_EQ(instance.lock(), SingleInstance::Lock::taken);
        ASSERT_TRUE(instance.listen());
        QObject::connect(&instance, &SingleInstance::showRequested, [this] { ++shows; });
    }
    // A later start's show, sent from a thread of its own while this one
    // serves: answered once the window was asked for.
    bool showArrives() {
        const int before = shows;
        std::atomic<bool> done = false;
        bool answered = false;
        std::thread later([&] {
            answered = SingleInstance(folder.path()).sendShow();
            done = true;
        });
        const bool ended = waitUntil([&] { return done.load(); });
        later.join();
        return ended && answered && shows == before + 1;
    }

    TempFolder folder;
    int shows = 0;
};

TEST_F(SingleInstancePeersTest, SilentPeersAreDroppedWhileAShowStillArrives) {
    SingleInstance instance(folder.path());
    listen(instance);
    SilentPeers silent(instance.socketFile());
    silent.add(3);
    ASSERT_TRUE(waitUntil([&] { return instance.peerCount() == 3; }));
    EXPECT_TRUE(showArrives());
    EXPECT_TRUE(waitUntil([&] { return silent.allDropped(); }));
    EXPECT_TRUE(waitUntil([&] { return instance.peerCount() == 0; }));
    EXPECT_TRUE(showArrives());
}

// Over the cap, a new peer takes the place of the one silent longest.
TEST_F(SingleInstancePeersTest, OverTheCapTheLongestSilentMakeRoom) {
    // Silent peers are never dropped for their silence here: only the cap ends them.
    SingleInstance instance(folder.path(), nullptr, std::chrono::minutes(10));
    listen(instance);
    SilentPeers silent(instance.socketFile());
    silent.add(SingleInstance::mostPeers);
    ASSERT_TRUE(waitUntil([&] { return instance.peerCount() == SingleInstance::mostPeers; }));
    SilentPeers over(instance.socketFile());
    over.add(3);
    EXPECT_TRUE(waitUntil([&] { return silent.dropped() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return instance.peerCount() == SingleInstance::mostPeers; }));
    EXPECT_EQ(over.dropped(), 0u);
}

// A program holding many idle connections, more than the cap, does not keep a
// later start from being heard and answered.
TEST_F(SingleInstancePeersTest, ManyIdlePeersDoNotStarveALaterStart) {
    SingleInstance instance(folder.path(), nullptr, std::chrono::minutes(10));
    listen(instance);
    SilentPeers silent(instance.socketFile());
    // Each round makes room by dropping the round before.
    for (std::size_t round = 0; round < 8; ++round) {
        silent.add(SingleInstance::mostPeers);
        ASSERT_TRUE(waitUntil([&] { return silent.dropped() == round * SingleInstance::mostPeers; }));
    }
    EXPECT_TRUE(showArrives());
    EXPECT_TRUE(showArrives());
}

} // namespace
} // namespace mulvo::test
