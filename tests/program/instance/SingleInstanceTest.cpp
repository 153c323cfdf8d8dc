#include <atomic>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <QLocalSocket>
#include <gtest/gtest.h>

#include "base/FileDescriptor.h"
#include "program/SingleInstance.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

class SingleInstanceTest : public testing::Test {
protected:
    // The program's folder, made by the first instance.
    fs::path folder() const { return temp.path() / "run" / "studio.orlimont.mulvo"; }

    // A running program: holds the lock and counts the shows asked of it.
    struct Running {
        explicit Running(const fs::path& folder) : instance(folder) {
            taken = instance.lock() == SingleInstance::Lock::taken;
            listening = instance.listen();
            QObject::connect(&instance, &SingleInstance::showRequested, [this] { ++shows; });
        }
        SingleInstance instance;
        bool taken = false;
        bool listening = false;
        int shows = 0;
    };

    // A stranger's line, which the program reads and hangs up on: once it has
    // hung up, every start that came before has been heard.
    bool heardAllBefore() const {
        std::atomic<bool> hungUp = false;
        std::thread stranger([&] {
            QLocalSocket peer;
            peer.connectToServer(QString::fromStdString((folder() / "instance.socket").string()));
            if (!peer.waitForConnected(60000)) return;
            peer.write("hide\n");
            peer.waitForBytesWritten(60000);
            hungUp = peer.waitForDisconnected(60000);
        });
        const bool heard = waitUntil([&] { return hungUp.load(); });
        stranger.join();
        return heard;
    }

    test::TempFolder temp;
};

// A later start, on a thread of its own while this one turns the event loop
// that the running program answers from.
SingleInstance::Claim claimAside(const fs::path& folder, bool quiet,
                                 std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    std::atomic<bool> done = false;
    SingleInstance::Claim claim = SingleInstance::Claim::run;
    std::thread later([&] {
        SingleInstance instance(folder);
        claim = instance.claim(quiet, patience);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }));
    later.join();
    return claim;
}

TEST_F(SingleInstanceTest, TheFirstStartTakesTheLockInAPrivateFolderAndLaterOnesDoNot) {
    SingleInstance first(folder());
    EXPECT_EQ(fs::status(folder()).permissions(), fs::perms::owner_all);
    ASSERT_EQ(first.lock(), SingleInstance::Lock::taken);

    SingleInstance second(folder());
    EXPECT_EQ(second.lock(), SingleInstance::Lock::heldElsewhere);
    EXPECT_EQ(second.lock(), SingleInstance::Lock::heldElsewhere) << "a failed try leaves nothing held";
}

// The lock goes with its holder, and a lock file left behind holds nothing.
TEST_F(SingleInstanceTest, AnEndedRunLeavesTheLockFree) {
    {
        SingleInstance ended(folder());
        ASSERT_EQ(ended.lock(), SingleInstance::Lock::taken);
    }
    ASSERT_TRUE(fs::exists(folder() / "instance.lock"));
    SingleInstance next(folder());
    EXPECT_EQ(next.lock(), SingleInstance::Lock::taken);
}

TEST_F(SingleInstanceTest, ALockThatCannotBeOpenedLetsTheProgramRun) {
    const fs::path blocked = temp.path() / "a file";
    { std::ofstream file(blocked); }
    SingleInstance instance(blocked / "studio.orlimont.mulvo");
    EXPECT_EQ(instance.lock(), SingleInstance::Lock::unavailable);
    EXPECT_EQ(instance.claim(false), SingleInstance::Claim::run);
}

// A later start by hand asks the running program to show its window; a start
// at login asks nothing.
TEST_F(SingleInstanceTest, ALaterStartShowsTheRunningProgramUnlessItIsTheLoginStart) {
    Running running(folder());
    ASSERT_TRUE(running.taken && running.listening);

    EXPECT_EQ(claimAside(folder(), true), SingleInstance::Claim::done);
    ASSERT_TRUE(heardAllBefore());
    EXPECT_EQ(running.shows, 0);

    EXPECT_EQ(claimAside(folder(), false), SingleInstance::Claim::done);
    EXPECT_EQ(running.shows, 1) << "answered once shown";
}

// A program that died left its socket; the next one listens in its place.
TEST_F(SingleInstanceTest, ASocketLeftByADeadProgramIsReplaced) {
    fs::create_directories(folder());
    const fs::path socketFile = folder() / "instance.socket";
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stale, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketFile.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(fs::is_socket(socketFile));

    Running running(folder());
    ASSERT_TRUE(running.taken && running.listening);
    EXPECT_EQ(claimAside(folder(), false), SingleInstance::Claim::done);
    EXPECT_EQ(running.shows, 1);
}

// A program that holds the lock but never answers: the later start says so
// instead of passing for shown.
TEST_F(SingleInstanceTest, ALaterStartThatGetsNoAnswerSaysSo) {
    const struct {
        const char* name;
        bool listening; // else nothing listens at all
    } cases[] = {{"listening, never answering", true}, {"not listening", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path place = folder() / c.name;
        SingleInstance hung(place);
        ASSERT_EQ(hung.lock(), SingleInstance::Lock::taken);
        const FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (c.listening) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            hung.socketFile().string().copy(address.sun_path, sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(listener.get(), 8), 0);
        }
        EXPECT_EQ(claimAside(place, false, std::chrono::milliseconds(300)), SingleInstance::Claim::unanswered);
        EXPECT_EQ(claimAside(place, true, std::chrono::milliseconds(300)), SingleInstance::Claim::done)
            << "a start at login asks nothing";
    }
}

// Only the exact line shows the window; a stranger's bytes are dropped.
TEST_F(SingleInstanceTest, OnlyTheShowLineShowsTheWindow) {
    Running running(folder());
    ASSERT_TRUE(running.listening);
    const std::string strangers[] = {"hide\n", "show", std::string(100, 's') + "\n"};
    for (const std::string& line : strangers) {
        QLocalSocket peer;
        peer.connectToServer(QString::fromStdString((folder() / "instance.socket").string()));
        ASSERT_TRUE(peer.waitForConnected(10000));
        peer.write(line.data(), static_cast<qint64>(line.size()));
        ASSERT_TRUE(peer.waitForBytesWritten(10000));
        peer.disconnectFromServer();
    }
    ASSERT_TRUE(heardAllBefore());
    EXPECT_EQ(running.shows, 0);
}

} // namespace
} // namespace mulvo
