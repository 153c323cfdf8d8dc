#include "store/StoreLock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

#include "platform/LogSink.h"
#include "store/StorageFolder.h"

namespace mulvo {

namespace {
struct Registry {
    std::mutex lock;
    // A forked child inherits the parent's descriptors, and with them its
    // lock; it must take one of its own, so the entries belong to one process.
    pid_t owner = 0;
    std::map<std::filesystem::path, std::weak_ptr<const StoreLock>> locks;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::filesystem::path keyOf(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
    return error ? folder.lexically_normal() : canonical;
}
} // namespace

// Without a folder no store can save either, and each says so itself.
StoreLock::StoreLock(const std::filesystem::path& folder)
    : state_(StorageFolder::create(folder) ? State::failed : State::noFolder),
      fd_(state_ == State::noFolder
              ? -1
              : ::open((folder / fileName).c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_.get() < 0) return;
    int result;
    do result = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        state_ = State::held;
    else if (errno == EWOULDBLOCK)
        state_ = State::busy;
    else
        state_ = State::failed;
}

std::shared_ptr<const StoreLock> StoreLock::of(const std::filesystem::path& folder) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    if (shared.owner != ::getpid()) {
        shared.owner = ::getpid();
        shared.locks.clear(); // the parent's: dropping them leaves its locks alone
    }
    std::weak_ptr<const StoreLock>& entry = shared.locks[keyOf(folder)];
    std::shared_ptr<const StoreLock> lock = entry.lock();
    if (!lock) {
        lock = std::make_shared<const StoreLock>(folder);
        entry = lock;
        if (lock->state() == State::failed)
            Log::appError("The storage folder couldn't be locked; the stores save without the lock");
    }
    return lock;
}

} // namespace mulvo
