#pragma once
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/types.h>

#include "base/FileDescriptor.h"
#include "platform/Opener.h"

namespace mulvo {

// Opens web pages for a sealed program. A process the program starts would
// inherit the seal (no network for the browser, and no_new_privs breaks its
// setuid sandbox), so a small process forked before the seal starts
// `xdg-open` for it, in a session of its own and outside the program's
// process tree. The two talk over a socketpair, which nothing else can reach.
// The launcher ends when the program closes its end or dies.
class Launcher final : public Opener {
public:
    // Forks the launcher. Call it from the main thread (the launcher ends
    // when the thread that forked it ends), before `Seal::apply()` and before
    // the program starts any thread; null (and logged) when it cannot start.
    static std::unique_ptr<Launcher> start();
    // Closes the program's end and waits for the launcher to end.
    ~Launcher() override;
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // False when the launcher refused the address, could not start
    // `xdg-open`, or is gone.
    bool openUrl(std::string_view url) override;
    pid_t pid() const { return pid_; }

    // The longest address sent.
    static constexpr std::size_t longestUrl = 16384;

private:
    Launcher(int socket, pid_t pid) : socket_(socket), pid_(pid) {}

    std::mutex lock_; // one request and its answer at a time
    FileDescriptor socket_;
    pid_t pid_;
};

// An address the launcher opens: http or https (any case), "://", a host, and
// printable ASCII only, so that no other scheme handler (file:, javascript:,
// custom ones) is reached through the browser's opener.
bool isWebAddress(std::string_view url);

} // namespace mulvo
