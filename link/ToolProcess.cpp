#include "link/ToolProcess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "watch/CorePboardLog.h"

namespace mulvo {
namespace {

constexpr int stopGraceMs = 1000;

// posix_spawn's setup objects, destroyed on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

std::unique_ptr<ToolProcess> ToolProcess::spawn(const std::string& program) {
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return nullptr;
    FileDescriptor readEnd(pipe[0]);
    FileDescriptor writeEnd(pipe[1]);
    if (::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) != 0) return nullptr;

    SpawnSetup setup;
    // The tool sees nothing of ours: no socket, no ignored signals, no blocked ones.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    // Its own group, so that stopping it also ends whatever it started.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> strings{program};
    strings.insert(strings.end(), PboardLog::arguments.begin(), PboardLog::arguments.end());
    std::vector<char*> argv;
    argv.reserve(strings.size() + 1);
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // glibc reports a failed exec here, so a missing tool never looks started.
    if (::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return nullptr;
    // glibc 2.36 declares pidfd_open without C linkage for C++; the call is the same.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return nullptr;
    }
    return std::make_unique<ToolProcess>(pid, pidfd, readEnd.release());
}

ToolProcess::ToolProcess(pid_t pid, int pidfd, int output) : pid_(pid), pidfd_(pidfd), output_(output) {}

ToolProcess::~ToolProcess() { stop(); }

std::optional<std::string> ToolProcess::read() {
    if (output_.get() < 0) return std::nullopt;
    std::string chunk(std::size_t{64} << 10, '\0');
    ssize_t got;
    do got = ::read(output_.get(), chunk.data(), chunk.size());
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::string();
    if (got <= 0) {
        output_.close();
        return std::nullopt;
    }
    chunk.resize(static_cast<std::size_t>(got));
    return chunk;
}

void ToolProcess::reap() {
    if (reaped_) return;
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    reaped_ = true;
}

void ToolProcess::stop() {
    if (reaped_) return;
    // The group is signalled only before its leader is reaped: until then its id
    // cannot have passed to anyone else.
    ::kill(-pid_, SIGTERM);
    pollfd ended{pidfd_.get(), POLLIN, 0};
    int ready;
    do ready = ::poll(&ended, 1, stopGraceMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) ::kill(-pid_, SIGKILL);
    reap();
}

} // namespace mulvo
