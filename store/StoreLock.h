#pragma once
#include <filesystem>
#include <memory>

#include "base/FileDescriptor.h"

namespace mulvo {

// The storage folder's exclusive advisory lock: flock(2) on a lock file in the
// folder. The first process to take it keeps it while any of its stores in
// that folder lives; a second process's stores then work in memory only, so
// that two processes never write over each other's history.
class StoreLock {
public:
    static constexpr const char* fileName = "stores.lock";

    enum class State {
        held,     // this process holds the lock
        busy,     // another process holds it
        noFolder, // the folder is not there and could not be made
        failed,   // no lock could be made (say, the file system has none)
    };

    // The process's lock on `folder`, taken on first use and shared by every
    // store there while one of them keeps it. Creates the folder (mode 0700).
    static std::shared_ptr<const StoreLock> of(const std::filesystem::path& folder);
    // A lock on a file description of its own, as another process takes it.
    // Closing its descriptor releases it.
    explicit StoreLock(const std::filesystem::path& folder);

    State state() const { return state_; }

private:
    State state_;
    FileDescriptor fd_;
};

} // namespace mulvo
