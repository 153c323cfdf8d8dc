#include "shellguard/HistoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace mulvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* busy = "A shell is writing this file right now. Try again.";
constexpr const char* zshBusy = "zsh is writing this file right now. Try again.";
// Shells hold their locks for a write of a few milliseconds.
constexpr int tries = 50;
constexpr auto pause = std::chrono::milliseconds(20);
// zsh itself takes a lock file older than this for one left behind.
constexpr auto staleAfter = std::chrono::seconds(10);

bool busyError(int number) { return number == EWOULDBLOCK || number == EAGAIN || number == EACCES; }

// Runs `attempt` until it holds the lock; false when it stayed taken.
template <class Attempt>
bool retried(Attempt attempt) {
    for (int round = 0; round < tries; ++round) {
        if (attempt()) return true;
        if (!busyError(errno)) throw std::system_error(errno, std::generic_category());
        std::this_thread::sleep_for(pause);
    }
    return false;
}

bool stale(const fs::path& lock) {
    struct stat info {};
    if (::stat(lock.c_str(), &info) != 0) return false;
    const auto changed = std::chrono::system_clock::time_point(std::chrono::seconds(info.st_mtim.tv_sec));
    return std::chrono::system_clock::now() - changed > staleAfter;
}

// A record lock for writing needs a descriptor open for writing; a file the
// user may not write gets the flock only.
int openToLock(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    return fd >= 0 ? fd : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace

HistoryLock::HistoryLock(const fs::path& file, bool zsh) : file_(openToLock(file)) {
    if (file_.get() < 0) throw std::system_error(errno, std::generic_category());
    const bool writable = (::fcntl(file_.get(), F_GETFL) & O_ACCMODE) == O_RDWR;
    if (zsh) {
        const fs::path lock = file.string() + ".LOCK";
        const bool made = retried([&lock] {
            const FileDescriptor fd(::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (fd.get() >= 0) return true;
            if (errno == EEXIST && stale(lock)) ::unlink(lock.c_str());
            if (errno == EEXIST) errno = EWOULDBLOCK;
            return false;
        });
        if (!made) throw Busy(zshBusy);
        lockFile_ = lock;
    }
    // An open-file-description lock: closing another descriptor of the file
    // in this process, as every read does, does not drop it.
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    const int fd = file_.get();
    try {
        if (!retried([fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }) ||
            (writable && !retried([fd, &record] { return ::fcntl(fd, F_OFD_SETLK, &record) == 0; })))
            throw Busy(zsh ? zshBusy : busy);
    } catch (...) {
        if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
        throw;
    }
}

HistoryLock::~HistoryLock() {
    // Closing the descriptor drops the flock and the record lock.
    if (!lockFile_.empty()) ::unlink(lockFile_.c_str());
}

} // namespace mulvo
