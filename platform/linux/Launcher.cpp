#include "platform/linux/Launcher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
// How long the program waits for the launcher's answer before it gives the
// launcher up: starting xdg-open takes milliseconds.
constexpr int answerLimitMs = 10000;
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

// Starts xdg-open on `url` in a new session, through an intermediate process
// that ends at once, so that the browser is nobody's child here. True when
// xdg-open was executed.
bool launch(const char* url) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
            char name[] = "xdg-open";
            char* const argv[] = {name, const_cast<char*>(url), nullptr};
            ::execvp(name, argv);
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    const bool started =
        middle > 0 && waitFor(middle, status) == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // End of file without a report: xdg-open was executed.
    int error = 0;
    ssize_t got = 0;
    do got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return started && got == 0;
}

[[noreturn]] void serve(int socket, pid_t program) {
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
            opened = launch(url);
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

std::unique_ptr<Launcher> Launcher::start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        Log::appError(std::string("launcher: socketpair: ") + std::strerror(errno));
        return nullptr;
    }
    const pid_t program = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        serve(ends[1], program);
    }
    ::close(ends[1]);
    if (child < 0) {
        Log::appError(std::string("launcher: fork: ") + std::strerror(errno));
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<Launcher>(new Launcher(ends[0], child));
}

Launcher::~Launcher() {
    socket_.close();
    int status = 0;
    waitFor(pid_, status);
}

bool Launcher::openUrl(std::string_view url) {
    // An empty message would read as the end of the conversation.
    if (url.empty() || url.size() > longestUrl) return false;
    const std::lock_guard guard(lock_);
    if (socket_.get() < 0) return false;
    if (::send(socket_.get(), url.data(), url.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(url.size())) return false;
    pollfd answer{socket_.get(), POLLIN, 0};
    int ready = 0;
    do ready = ::poll(&answer, 1, answerLimitMs);
    while (ready < 0 && errno == EINTR);
    char reply = refused;
    if (ready != 1 || ::recv(socket_.get(), &reply, 1, 0) != 1) {
        // A launcher that does not answer is given up, so that a late answer
        // is never read as the answer to the next address.
        Log::appError("launcher: no answer; web pages won't open");
        socket_.close();
        return false;
    }
    return reply == accepted;
}

} // namespace mulvo
