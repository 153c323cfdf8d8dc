#include "platform/linux/SystemCode.h"

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "platform/linux/BoundedFile.h"

namespace mulvo::SystemCode {
namespace {

// Folders of the system's packages; /usr/local and /opt are left to admins' ways.
constexpr std::array<std::string_view, 5> systemFolders = {"/usr/", "/bin/", "/sbin/", "/lib/", "/lib64/"};
// A process's map of its memory: a few thousand lines at most.
constexpr std::size_t maxMapBytes = 16 * BoundedFile::mebibyte;

bool rootsAlone(const struct stat& status) { return status.st_uid == 0 && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

std::string link(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    return error ? std::string() : target.string();
}

} // namespace

bool isSystemFile(std::string_view path) {
    bool inFolder = false;
    for (const std::string_view folder : systemFolders) inFolder = inFolder || path.starts_with(folder);
    if (!inFolder || path.find("/../") != std::string_view::npos || path.find("/./") != std::string_view::npos)
        return false;
    struct stat status {};
    const std::string file(path);
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !rootsAlone(status)) return false;
    for (std::string folder = file.substr(0, file.rfind('/')); !folder.empty();
         folder = folder.substr(0, folder.rfind('/'))) {
        if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || !rootsAlone(status)) return false;
    }
    return true;
}

bool runs(pid_t pid) {
    if (pid <= 0) return false;
    const std::string proc = "/proc/" + std::to_string(pid);
    // In another mount namespace or under another root, a path need not name
    // the file we find there.
    const std::string namespaceOf = link(proc + "/ns/mnt");
    if (namespaceOf.empty() || namespaceOf != link("/proc/self/ns/mnt") || link(proc + "/root") != "/") return false;
    const std::string executable = link(proc + "/exe");
    if (!isSystemFile(executable)) return false;
    const BoundedFile::Contents map = BoundedFile::read(proc + "/maps", maxMapBytes);
    if (!map) return false;
    // "start-end perms offset device inode path": a preloaded library or any
    // other file mapped to run must be the system's too.
    std::istringstream lines(map.bytes);
    bool sawExecutable = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        fields >> range >> perms >> offset >> device >> inode;
        std::string path;
        std::getline(fields >> std::ws, path);
        if (perms.size() < 3 || perms[2] != 'x' || !path.starts_with('/')) continue;
        if (!isSystemFile(path)) return false;
        sawExecutable = sawExecutable || path == executable;
    }
    return sawExecutable;
}

} // namespace mulvo::SystemCode
