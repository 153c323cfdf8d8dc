#pragma once
#include <string_view>
#include <sys/types.h>

namespace mulvo::SystemCode {

// Whether a process runs the system's own code alone: it sees the files we
// see (our mount namespace, our root), and every file it maps to execute, its
// executable among them, is a system file. Any program can take a helper's
// name; only root can put a file where a system file lies. False when the
// process is gone or cannot be read.
bool runs(pid_t pid);
// A regular file in the system's folders that only root could have put
// there: it and every folder above it are root's, written by no one else,
// with no symbolic link on the way.
bool isSystemFile(std::string_view path);

} // namespace mulvo::SystemCode
