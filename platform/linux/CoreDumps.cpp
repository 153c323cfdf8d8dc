/*
 * Lowers the soft core-file limit to zero, marks the process not dumpable, and reads the pid of
 * any tracer from /proc/self/status.
 */
#include "platform/linux/CoreDumps.h"

#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include <sys/prctl.h>
#include <sys/resource.h>

namespace mulvo {

bool CoreDumps::forbid() {
    rlimit limit{};
    // A failed getrlimit still lets both settings be tried; it only makes the result false.
    bool took = ::getrlimit(RLIMIT_CORE, &limit) == 0;
    // Only the soft limit: a program started from here may raise it again.
    limit.rlim_cur = 0;
    took = ::setrlimit(RLIMIT_CORE, &limit) == 0 && took;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && took;
}

} // namespace mulvo

namespace mulvo {

std::optional<pid_t> CoreDumps::tracer() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        constexpr std::string_view field = "TracerPid:";
        if (!line.starts_with(field)) continue;
        try {
            const long pid = std::stol(line.substr(field.size()));
            if (pid > 0) return static_cast<pid_t>(pid);
        } catch (const std::exception&) {}
        // A TracerPid of 0, or one that does not parse, ends the search with no tracer.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace mulvo
