#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

#include "program/SingleInstance.h"
#include "base/FileDescriptor.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"

namespace mulvo::test {
namespace {

// Peers that connect and say nothing.
class SilentPeers {
public:
    explicit SilentPeers(std::filesystem::path socketFile) : socketFile_(std::move(socketFile)) {}

    void add(std::size_t count) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketFile_.string().copy(address.sun_path, sizeof address.sun_path - 1);
        for (std::size_t i = 0; i < count; ++i) {
            const FileDescriptor& peer =
                peers_.emplace_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            EXPECT_EQ(::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        }
    }
    // The connections the server has closed.
    std::size_t dropped() const {
        std::size_t closed = 0;
        char byte = 0;
        for (const FileDescriptor& peer : peers_) closed += ::recv(peer.get(), &byte, 1, 0) == 0 ? 1 : 0;
        return closed;
    }
    bool allDropped() const { return dropped() == peers_.size(); }

private:
    std::filesystem::path socketFile_;
    std::deque<FileDescriptor> peers_;
};

class SingleInstancePeersTest : public testing::Test {
protected:
    void listen(SingleInstance& instance) {
        ASSERT_EQ(instance.lock(), SingleInstance::Lock::taken);
        ASSERT_TRUE(instance.listen());
        QObject::connect(&instance, &SingleInstance::showRequested, [this] { ++shows; });
    }
    bool showArrives() {
        const int before = shows;
        return SingleInstance(folder.path()).sendShow() && waitUntil([&] { return shows == before + 1; });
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

TEST_F(SingleInstancePeersTest, PeersOverTheCapAreRefusedAtOnce) {
    // Silent peers are never dropped for their silence here: only the cap ends them.
    SingleInstance instance(folder.path(), nullptr, std::chrono::minutes(10));
    listen(instance);
    SilentPeers silent(instance.socketFile());
    silent.add(SingleInstance::mostPeers);
    ASSERT_TRUE(waitUntil([&] { return instance.peerCount() == SingleInstance::mostPeers; }));
    SilentPeers over(instance.socketFile());
    over.add(3);
    EXPECT_TRUE(waitUntil([&] { return over.allDropped(); }));
    EXPECT_TRUE(waitUntil([&] { return instance.peerCount() == SingleInstance::mostPeers; }));
    EXPECT_EQ(silent.dropped(), 0u);
}

} // namespace
} // namespace mulvo::test
