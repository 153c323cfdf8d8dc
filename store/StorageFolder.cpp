/*
 * Creates a folder chain recursively, parents first, each new folder with mode 0700.
 */
#include "store/StorageFolder.h"

#include <cerrno>
#include <sys/stat.h>

namespace mulvo::StorageFolder {

bool create(const std::filesystem::path& folder) {
    if (folder.empty()) return true; // the current folder
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    const std::filesystem::path parent = folder.parent_path();
    // Recursion stops at a root, whose parent_path is itself, or at an empty path.
    if (parent != folder && !create(parent)) return false;
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700); // whatever the umask took away
        return true;
    }
    return errno == EEXIST && std::filesystem::is_directory(folder, error);
}

} // namespace mulvo::StorageFolder
