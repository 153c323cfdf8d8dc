#pragma once
#include <climits>
#include <string>
#include <unistd.h>

// Where the programs find each other and their shared files: the layout is
// relocatable (<prefix>/bin/<program>, <prefix>/share/mulvo/), so everything is
// found from the running executable. Header-only, so that mulvo-check links
// nothing for it.
namespace mulvo::Resources {

// The executable as the kernel knows it, with every symbolic link resolved;
// empty when it cannot be read. argv[0] is no substitute: a bare program name
// would be resolved against the caller's current folder, where anyone could
// plant a file.
inline std::string ownExecutable() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The folder that holds the running executable; empty when it is unknown.
inline std::string programFolder() {
    std::string path = ownExecutable();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
    return path;
}

// share/mulvo beside the executable's folder (bin/); empty when it is unknown.
inline std::string sharedFolder() {
    std::string path = programFolder();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
    return path + "/share/mulvo";
}

} // namespace mulvo::Resources
