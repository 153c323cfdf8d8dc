#pragma once
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace mulvo::test {

// The soft core file limit a process runs with, as /proc/<pid>/limits gives
// it ("0", "unlimited", ...); empty when it cannot be read.
inline std::string coreLimit(pid_t pid) {
    const std::string limits = fileBytes("/proc/" + std::to_string(pid) + "/limits");
    const std::string label = "Max core file size";
    const std::size_t at = limits.find(label);
    if (at == std::string::npos) return {};
    const std::size_t start = limits.find_first_not_of(' ', at + label.size());
    return limits.substr(start, limits.find(' ', start) - start);
}

// Whether another process of the same user may read the process's memory: the
// kernel hands the /proc files of a process that is not dumpable to root.
// Absent when the test itself runs as root, which reads every process.
inline std::optional<bool> readableBySameUser(pid_t pid) {
    if (::getuid() == 0) return std::nullopt;
    struct stat status {};
    if (::stat(("/proc/" + std::to_string(pid) + "/environ").c_str(), &status) != 0) return std::nullopt;
    return status.st_uid == ::getuid();
}

} // namespace mulvo::test
