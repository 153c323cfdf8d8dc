#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>
#include <sys/types.h>

#include "base/FileDescriptor.h"

namespace mulvo {

// Opens web pages for a sealed program. A process the program starts would
// inherit the seal (no network for the browser, and no_new_privs breaks its
// setuid sandbox), so a small process forked before the seal starts
// `xdg-open` for it, in a session of its own and outside the program's
// process tree. The two talk over a socketpair, which nothing else can reach.
// The launcher ends when the program closes its end or dies.
//
// Each address gets one answer, in turn: whether the page opened. xdg-open
// that ends in failure found nothing to open it with ("no method available");
// one that ends well, or still runs after `grace` (it may run the browser in
// its own foreground), opened it. The answers are read without waiting
// (`LauncherOpener` reads them on the main thread).
class Launcher final {
public:
    static constexpr std::chrono::milliseconds openerGrace{5000};
    // The longest address sent.
    static constexpr std::size_t longestUrl = 16384;

    // Forks the launcher. Call it from the main thread (the launcher ends
    // when the thread that forked it ends), before `Seal::apply()` and before
    // the program starts any thread; null (and logged) when it cannot start.
    static std::unique_ptr<Launcher> start(std::chrono::milliseconds grace = openerGrace);
    // Closes the program's end and ends the launcher, also one that still
    // waits for an xdg-open.
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Hands `url` to the launcher; false when it is refused here (empty or
    // longer than `longestUrl`) or the conversation is over. The launcher
    // refuses any address but a web address (`isWebAddress`).
    bool send(std::string_view url);

    enum class Answer { none, opened, notOpened, gone };
    // The next answer, without waiting: none while it has not come, gone
    // once the launcher has ended or the conversation was closed.
    Answer receive();
    // Where the answers come: readable when one waits or the launcher has
    // ended; -1 once closed.
    int answers() const { return socket_.get(); }
    // Ends the conversation, so that a late answer is never read as the
    // answer to a later address.
    void close();

    pid_t pid() const { return pid_; }
    // How long xdg-open is waited for.
    std::chrono::milliseconds grace() const { return grace_; }

private:
    Launcher(int socket, pid_t pid, std::chrono::milliseconds grace) : socket_(socket), pid_(pid), grace_(grace) {}

    FileDescriptor socket_;
    pid_t pid_;
    std::chrono::milliseconds grace_;
};

// An address the launcher opens: http or https (any case), "://", a host, and
// printable ASCII only, so that no other scheme handler (file:, javascript:,
// custom ones) is reached through the browser's opener.
bool isWebAddress(std::string_view url);

} // namespace mulvo
