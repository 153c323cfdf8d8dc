#include "checker/RulesPath.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace mulvo::checker {

namespace {

// The executable as the kernel knows it, with every symbolic link resolved.
// argv[0] is no substitute: a bare program name would be resolved against the
// caller's current folder, where anyone could plant a rule file.
std::string ownExecutable() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

std::string rulesPath() {
    if (const char* chosen = std::getenv("MULVO_RULES"); chosen && *chosen) return chosen;

    std::string path = ownExecutable();
    // Drop the program's name, then its folder (bin/).
    for (int level = 0; level < 2; ++level) {
        std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) return {};
        path.resize(slash);
    }
    // Whether the file exists is left to loading, which fails the same way.
    return path + "/share/mulvo/rules.json";
}

} // namespace mulvo::checker
