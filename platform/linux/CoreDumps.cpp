#include "platform/linux/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace mulvo {

bool CoreDumps::forbid() {
    rlimit limit{};
    bool took = ::getrlimit(RLIMIT_CORE, &limit) == 0;
    // Only the soft limit: a program started from here may raise it again.
    limit.rlim_cur = 0;
    took = ::setrlimit(RLIMIT_CORE, &limit) == 0 && took;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && took;
}

} // namespace mulvo
