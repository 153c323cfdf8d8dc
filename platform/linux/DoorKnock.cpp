// The seal's self-test: one TCP connection attempt, answered in a sentence.
#include "platform/Seal.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <utility>

#include "base/FileDescriptor.h"

namespace mulvo::Seal {

namespace {
using Steady = std::chrono::steady_clock;

// Builds the sentence used when the socket itself cannot be created, before any connection is
// tried, with the system's error text in brackets.
std::string socketRefused(int error) {
    return std::string("Refused: the system wouldn't open a network socket (") + std::strerror(error) + ").";
}
// Quotes the system's own error text; the int overload turns an errno value into that text through
// strerror.
std::string answered(const std::string& text) { return "Refused: the system answered \u201c" + text + "\u201d."; }
std::string answered(int error) { return answered(std::strerror(error)); }
// Used whenever a connection completes, whether at once or after waiting: reaching the far end
// means the network was not blocked.
const char* const doorOpened = "The door opened: the network seal isn't on in this copy of Mulvo.";

// One attempt shared by the caller's handle and the worker. `wake` ends the
// worker's wait when the attempt is cancelled.
class Knock final : public TimerHandle::State {
public:
    // If eventfd fails, wake_ is negative: cancel then writes nothing, and poll ignores the
    // negative entry, so the worker waits for the connect or the limit. The cancelled flag still
    // stops the reply.
    Knock() : wake_(::eventfd(0, EFD_CLOEXEC)) {}
    void cancel() override {
        // The flag is set before the wake-up, so the worker's reply and the posted callback both
        // see it once the wait ends.
        cancelled_.store(true);
        if (wake_.get() >= 0) ::eventfd_write(wake_.get(), 1);
    }
    // Pending until either flag is set: cancel sets one, and the posted callback in tryToConnect
    // sets the other just before it calls done.
    bool pending() const override { return !cancelled_.load() && !answered_.load(); }
    bool cancelled() const { return cancelled_.load(); }
    void answer() { answered_.store(true); }
    int wake() const { return wake_.get(); }

private:
    FileDescriptor wake_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> answered_{false};
};

// Waits for a non-blocking connect to finish; the errno it ended with (0 when
// connected), or nothing when cancelled.
std::optional<int> finish(int socket, int wake, Seconds limit) {
    // The deadline is fixed once, so retries after EINTR or an empty wake-up never stretch the
    // total wait beyond limit.
    const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(limit);
    for (;;) {
        // Rounded up, so 0.4 ms left waits 1 ms instead of timing out early at 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) return ETIMEDOUT;
        pollfd watched[2] = {{socket, POLLOUT, 0}, {wake, POLLIN, 0}};
        // Capped at 2^30 ms so that a very long limit still fits the int timeout poll takes.
        const int ready = ::poll(watched, 2, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        // The wake entry is checked first, so a cancel wins even when the connect finished in the
        // same poll.
        if (watched[1].revents != 0) return std::nullopt;
        if (watched[0].revents == 0) continue;
        int error = 0;
        socklen_t size = sizeof error;
        // SO_ERROR holds the connect's outcome: 0 when connected, else the errno it failed with.
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
        return error;
    }
}

// The sentence for one attempt, or nothing when it was cancelled.
std::optional<std::string> knock(const Target& target, Seconds limit, int wake) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(target.port);
    // Only dotted IPv4 text is accepted; anything else is answered as EINVAL before any socket is
    // opened.
    if (::inet_pton(AF_INET, target.address.c_str(), &address.sin_addr) != 1) return answered(EINVAL);

    const FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return socketRefused(errno);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return doorOpened;
    // Any other errno, such as a refusal by the system, is the answer at once, with no wait.
    if (errno != EINPROGRESS) return answered(errno);
    const std::optional<int> error = finish(socket.get(), wake, limit);
    if (!error) return std::nullopt;
    return *error == 0 ? std::string(doorOpened) : answered(*error);
}
} // namespace

// Returns the handle at once while a detached thread makes the blocking attempt. The shared Knock
// keeps both sides valid. done runs through post, only if not cancelled, which is checked before
// posting and again on arrival, because cancel can happen in between.
TimerHandle tryToConnect(Post post, std::function<void(std::string)> done, Target target, Seconds limit) {
    auto attempt = std::make_shared<Knock>();
    auto reply = [attempt, post = std::move(post), done = std::move(done)](std::string sentence) {
        if (attempt->cancelled()) return;
        post([attempt, done, sentence = std::move(sentence)] {
            if (attempt->cancelled()) return;
            attempt->answer();
            done(sentence);
        });
    };
    try {
        std::thread([attempt, reply, target = std::move(target), limit] {
            if (auto sentence = knock(target, limit, attempt->wake())) reply(std::move(*sentence));
        }).detach();
    } catch (const std::system_error& error) {
        // If no thread can be started, the failure text is still delivered through post, like any
        // other answer.
        reply(answered(error.code().message()));
    }
    return TimerHandle(attempt);
}

} // namespace mulvo::Seal
