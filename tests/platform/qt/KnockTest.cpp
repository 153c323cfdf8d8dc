#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <deque>

#include <gtest/gtest.h>

#include "base/FileDescriptor.h"
#include "platform/Seal.h"
#include "platform/qt/MainThread.h"
#include "platform/qt/QtScheduler.h"
#include "support/DesktopSupport.h"
#include "support/ForkedChild.h"

namespace mulvo {
namespace {

using test::waitUntil;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A TCP socket bound to a free port of 127.0.0.1; listening, or only holding
// the port so that a connect to it is refused.
class LocalPort {
public:
    explicit LocalPort(bool listening) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        const auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (::bind(socket_.get(), generic, size) != 0 || (listening && ::listen(socket_.get(), 0) != 0) ||
            ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    Seal::Target target() const { return {"127.0.0.1", port_}; }

    // Connects until the backlog is full, so that the next connect waits:
    // the kernel drops its handshake. False when no connect ever waited.
    bool fill() {
        for (int i = 0; i < 16; ++i) {
            auto& client = clients_.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            const sockaddr_in address = loopback(port_);
            (void)::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
            pollfd connected{client.get(), POLLOUT, 0};
            if (::poll(&connected, 1, 200) == 0) return true;
        }
        return false;
    }

private:
    FileDescriptor socket_;
    std::uint16_t port_ = 0;
    std::deque<FileDescriptor> clients_;
};

// The answer of one self-test, turning the event loop until it comes.
std::optional<std::string> knock(const Seal::Target& target) {
    std::optional<std::string> answer;
    Seal::tryToConnect(
        postToMainThread, [&](std::string sentence) { answer = std::move(sentence); }, target);
    waitUntil([&] { return answer.has_value(); });
    return answer;
}

TEST(KnockTest, AnswersWithOneSentence) {
    const LocalPort listening(true), closed(false);
    EXPECT_EQ(knock(listening.target()), "The door opened: the network seal isn't on in this copy of Mulvo.");
    EXPECT_EQ(knock(closed.target()), "Refused: the system answered \u201cConnection refused\u201d.");
    EXPECT_EQ(knock({"not an address", 443}), "Refused: the system answered \u201cInvalid argument\u201d.");
}

TEST(KnockTest, SealedProcessCannotOpenTheSocket) {
    const LocalPort listening(true);
    const std::string report = test::inChild([&] {
        ::unsetenv("DISPLAY");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        if (!Seal::apply()) return std::string("(not sealed)");
        // No event loop here: the answer is taken on the worker thread.
        std::promise<std::string> answer;
        Seal::tryToConnect([](const std::function<void()>& task) { task(); },
                           [&](std::string sentence) { answer.set_value(std::move(sentence)); }, listening.target());
        return answer.get_future().get();
    });
    EXPECT_EQ(report, "Refused: the system wouldn't open a network socket (Permission denied).");
}

// A network that drops packets: the connect waits out its limit on a worker
// thread while the event loop keeps turning, then the timeout is the answer.
TEST(KnockTest, WaitsOffTheMainThreadUntilItsLimit) {
    LocalPort listening(true);
    ASSERT_TRUE(listening.fill());
    QtScheduler scheduler;
    int turns = 0;
    const TimerHandle ticking = scheduler.every(Seconds(0.01), [&] { ++turns; });
    std::optional<std::string> answer;
    int turnsAtAnswer = 0;
    const TimerHandle attempt = Seal::tryToConnect(
        postToMainThread,
        [&](std::string sentence) {
            answer = std::move(sentence);
            turnsAtAnswer = turns;
        },
        listening.target(), Seconds(0.3));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(attempt.pending());
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ticking.cancel();
    EXPECT_EQ(*answer, "Refused: the system answered \u201cConnection timed out\u201d.");
    EXPECT_GE(turnsAtAnswer, 3);
    EXPECT_FALSE(attempt.pending());
}

TEST(KnockTest, CancelledAttemptNeverAnswers) {
    LocalPort listening(true);
    ASSERT_TRUE(listening.fill());
    QtScheduler scheduler;
    bool answered = false;
    const TimerHandle attempt = Seal::tryToConnect(
        postToMainThread, [&](const std::string&) { answered = true; }, listening.target(), Seconds(0.1));
    attempt.cancel();
    EXPECT_FALSE(attempt.pending());
    // Well past the limit.
    const TimerHandle marker = scheduler.after(Seconds(0.4), [] {});
    ASSERT_TRUE(waitUntil([&] { return !marker.pending(); }));
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace mulvo
