/*
 * Starts the staged link service as a child process and talks to it in framed JSON over one end of
 * a socketpair or pipe, while the child gets the other end as file descriptor 3 and writes
 * standard error into a temporary file. send encodes with LinkFrames, receive polls, feeds the
 * bytes to a FrameReader and queues each complete frame, and status waits on a pidfd and reaps the
 * child once. The destructor hangs up before waiting, so a service that ends when its connection
 * closes can exit by itself first.
 */
#include "link/LinkProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/Paths.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;

const fs::path program = mulvo::test::stagePath("libexec/mulvo/studio.orlimont.mulvo.link");

// Milliseconds left until end, rounded up and never below zero, as poll's timeout: with 1.2 ms
// left it gives 2, and once end has passed it gives 0, so poll only checks once.
int remaining(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

} // namespace

LinkProcess::LinkProcess(const std::vector<std::string>& args, Fd3 fd3) {
    std::vector<std::string> strings{program.string()};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    // argv holds pointers into strings, so strings must stay alive and unchanged until execv.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int ends[2];
    // A socketpair for Fd3::socket, otherwise a pipe; both ends are close-on-exec, so only the
    // copy placed on descriptor 3 survives execv.
    const bool made = fd3 == Fd3::socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0
                                         : ::pipe2(ends, O_CLOEXEC) == 0;
    // Standard error goes to a temporary file that errors reads back later.
    errors_ = std::tmpfile();
    if (!made || !errors_) throw std::runtime_error("can't make the service's connection");
    // The service gets the second end (a pipe's write end); this side keeps the first.
    const int theirs = ends[1];
    socket_ = ends[0];

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("can't start the service");
    if (pid_ == 0) {
        // In the child, Fd3::closed closes descriptor 3. If the end already is 3, dup2 would leave
        // its close-on-exec flag set, so the flag is cleared instead. Otherwise dup2 makes a copy
        // without the flag. Status 125 marks a failed setup and 127 a failed execv.
        if (fd3 == Fd3::closed)
            ::close(3);
        else if (theirs == 3)
            ::fcntl(3, F_SETFD, 0);
        else if (::dup2(theirs, 3) < 0)
            ::_exit(125);
        if (::dup2(fileno(errors_), 2) < 0) ::_exit(125);
        ::alarm(60); // kept across exec: a service that never ends fails its test
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(theirs);
    // The pidfd becomes readable when the child ends, which lets status wait with a timeout that
    // waitpid lacks; if the call fails, pidfd_ is -1.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

LinkProcess::~LinkProcess() {
    hangUp();
    // A service still running 5 s after the hang-up is killed and reaped, so no zombie is left.
    if (!status(5s)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    std::fclose(errors_);
}

void LinkProcess::send(const nlohmann::json& message) { sendBytes(*LinkFrames::encode(message)); }

void LinkProcess::sendBytes(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. A short send
        // continues from done, EINTR retries, and a zero or failing send throws.
        const ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the service's connection broke");
        done += static_cast<std::size_t>(n);
    }
}

std::optional<nlohmann::json> LinkProcess::receive(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    // Reads until a message is queued, the deadline passes or the connection ends. One recv can
    // complete several frames; the extras stay queued and later calls return them without polling.
    while (received_.empty() && socket_ >= 0) {
        pollfd readable{socket_, POLLIN, 0};
        const int ready = ::poll(&readable, 1, remaining(end));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[65536];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        // Zero means the service closed its end; a failing recv also ends the wait.
        if (got <= 0) break;
        for (const auto& frame : reader_.take({buffer, static_cast<std::size_t>(got)}))
            received_.push_back(nlohmann::json::parse(frame));
    }
    if (received_.empty()) return std::nullopt;
    auto message = std::move(received_.front());
    received_.pop_front();
    return message;
}

void LinkProcess::hangUp() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

std::optional<int> LinkProcess::status(std::chrono::milliseconds wait) {
    // The status is cached once reaped, since waitpid reports a child only once. waitpid runs only
    // after the pidfd turned readable, so it does not block. A child ended by a signal, such as
    // SIGALRM from the 60 s alarm, yields -1.
    if (status_) return status_;
    pollfd ended{pidfd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&ended, 1, static_cast<int>(wait.count()));
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return std::nullopt;
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return status_;
}

std::string LinkProcess::errors() const {
    // Rewinds first, so each call returns everything written so far, from the start.
    std::rewind(errors_);
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, errors_)) > 0;) text.append(buffer, got);
    return text;
}

fs::path fakeTool(const fs::path& folder, const std::string& body) {
    fs::path script = folder / "tool";
    // The shell's pid is appended before body runs, so a body that ends in exec keeps that pid,
    // and toolPids names the process really running.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo $$ >>'" << (folder / "pids").string() << "'\n"
                          << "printf '%s\\n' \"$@\" >>'" << (folder / "args").string() << "'\n"
                          << body << "\n";
    // owner_all replaces every permission, so only the owner may read, write and run the script.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::vector<pid_t> toolPids(const fs::path& folder) {
    std::vector<pid_t> pids;
    std::ifstream file(folder / "pids");
    for (pid_t pid; file >> pid;) pids.push_back(pid);
    return pids;
}

// Signal 0 only checks. A failure other than ESRCH, such as EPERM, still means a process exists,
// and a zombie counts as running.
bool isRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

} // namespace mulvo::test
