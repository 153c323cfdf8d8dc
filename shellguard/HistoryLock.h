#pragma once
#include <filesystem>
#include <stdexcept>

#include "base/FileDescriptor.h"

namespace mulvo {

// The locks shells take while they write a history file, held while this
// program rewrites one: an exclusive flock (fish, Nushell) and an exclusive
// fcntl record lock (zsh with HIST_FCNTL_LOCK) on the file, and for zsh its
// "<file>.LOCK" file, made as zsh makes it. Shells that lock wait for the
// rewrite; bash takes no lock, which the rewrite's change check covers.
class HistoryLock {
public:
    // A lock a shell held past a short wait; what() is a text for the user.
    class Busy : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws Busy, or std::system_error when the file can't be opened.
    HistoryLock(const std::filesystem::path& file, bool zsh);
    ~HistoryLock();
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

private:
    FileDescriptor file_;
    std::filesystem::path lockFile_; // empty unless this lock made it
};

} // namespace mulvo
