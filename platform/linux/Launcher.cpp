#include "platform/linux/Launcher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
constexpr char accepted = '1';
constexpr char refused = '0';

bool startsWithLower(std::string_view text, std::string_view lower) {
    if (text.size() < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

pid_t waitFor(pid_t child, int& status) {
    pid_t done = 0;
    do done = ::waitpid(child, &status, 0);
    while (done < 0 && errno == EINTR);
    return done;
}

// The launcher and its children run between fork and exec of a program that
// may hold locks in other threads: only async-signal-safe calls, no allocation.

// Whether `child` ended well, or still runs after `graceMs`.
bool endedWell(pid_t child, int graceMs) {
    // By its number: Debian 12's <sys/pidfd.h> declares the call without C linkage.
    const auto watch = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    // A kernel that cannot watch it: taken as started, as a page that opened.
    if (watch < 0) return true;
    pollfd ended{watch, POLLIN, 0};
    int ready = 0;
    do ready = ::poll(&ended, 1, graceMs);
    while (ready < 0 && errno == EINTR);
    ::close(watch);
    if (ready == 0) return true;
    int status = 0;
    return waitFor(child, status) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts xdg-open on `url` in a new session, through an intermediate process
// that waits for it at most `graceMs` and ends then, so that the browser is
// nobody's child here. True when the page opened.
bool launch(const char* url, int graceMs, int socket) {
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(socket);
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
            char name[] = "xdg-open";
            char* const argv[] = {name, const_cast<char*>(url), nullptr};
            ::execvp(name, argv);
            ::_exit(127);
        }
        ::_exit(opener > 0 && endedWell(opener, graceMs) ? 0 : 1);
    }
    int status = 0;
    return middle > 0 && waitFor(middle, status) == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

[[noreturn]] void serve(int socket, pid_t program, int graceMs) {
    // Ends with the program, also when it crashes; a program that died before
    // this line is no longer our parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program) ::_exit(0);
    // Nothing of the program's but the socket and the standard streams.
    constexpr int kept = 3;
    if (socket != kept && ::dup2(socket, kept) < 0) ::_exit(1);
    ::fcntl(kept, F_SETFD, FD_CLOEXEC);
    ::close_range(kept + 1, ~0U, 0);
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    char url[Launcher::longestUrl + 1];
    for (;;) {
        const ssize_t got = ::recv(kept, url, Launcher::longestUrl, MSG_TRUNC);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) ::_exit(0); // the program closed its end
        const auto size = static_cast<std::size_t>(got);
        bool opened = false;
        if (size <= Launcher::longestUrl && isWebAddress(std::string_view(url, size))) {
            url[size] = '\0';
            opened = launch(url, graceMs, kept);
        }
        const char answer = opened ? accepted : refused;
        if (::send(kept, &answer, 1, MSG_NOSIGNAL) != 1) ::_exit(0);
    }
}
} // namespace

bool isWebAddress(std::string_view url) {
    std::string_view rest;
    if (startsWithLower(url, "https://"))
        rest = url.substr(8);
    else if (startsWithLower(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    for (const char c : url)
        if (c <= ' ' || c >= '\x7f') return false;
    return true;
}

std::unique_ptr<Launcher> Launcher::start(std::chrono::milliseconds grace) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        Log::appError(std::string("launcher: socketpair: ") + std::strerror(errno));
        return nullptr;
    }
    const pid_t program = ::getpid();
    const int graceMs = static_cast<int>(grace.count());
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        serve(ends[1], program, graceMs);
    }
    ::close(ends[1]);
    if (child < 0) {
        Log::appError(std::string("launcher: fork: ") + std::strerror(errno));
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<Launcher>(new Launcher(ends[0], child, grace));
}

Launcher::~Launcher() {
    socket_.close();
    // It may still wait for an xdg-open; the one it started runs on.
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitFor(pid_, status);
}

bool Launcher::send(std::string_view url) {
    // An empty message would read as the end of the conversation.
    if (url.empty() || url.size() > longestUrl || socket_.get() < 0) return false;
    // Never blocks the caller: a launcher that stopped taking addresses is over.
    return ::send(socket_.get(), url.data(), url.size(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           static_cast<ssize_t>(url.size());
}

Launcher::Answer Launcher::receive() {
    if (socket_.get() < 0) return Answer::gone;
    char reply = refused;
    ssize_t got = 0;
    do got = ::recv(socket_.get(), &reply, 1, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Answer::none;
    if (got != 1) return Answer::gone;
    return reply == accepted ? Answer::opened : Answer::notOpened;
}

void Launcher::close() { socket_.close(); }

} // namespace mulvo
