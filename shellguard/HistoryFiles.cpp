/*
 * Lists the history files to scan. Each row from `candidates()` is resolved against the home
 * folder unless it is absolute, then checked as one file or, when it has a glob, as every matching
 * name in that folder. `Discovery` keeps one `File` per canonical path, so a file reached through
 * two rows or a link is reported once, with the source of the earlier row.
 */
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "shellguard/HistoryScanner.h"

namespace mulvo {

namespace {

namespace fs = std::filesystem;

class Discovery {
public:
    explicit Discovery(std::vector<HistoryScanner::File>& found) : found_(found) {}

    // Keeps a regular file (after links) that no earlier row reported.
    void consider(const fs::path& location, const HistorySource& source) {
        std::error_code error;
        const fs::path key = fs::canonical(location, error);
        // A path that cannot be made canonical, such as a missing file or a broken link, is
        // skipped, along with any already seen.
        if (error || seen_.contains(key)) return;
        // stat, never open: opening a pipe would block.
        struct stat info {};
        if (::stat(location.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
        seen_.insert(key);
        found_.push_back({location, source});
    }

    void considerFolder(const fs::path& folder, const std::string& glob, const HistorySource& source) {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        // Sorted so the order found does not depend on the order in which the folder lists its
        // entries.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (name.ends_with(glob) && !name.starts_with('.')) consider(folder / name, source);
    }

private:
    std::vector<HistoryScanner::File>& found_;
    std::set<fs::path> seen_;
};

} // namespace

std::vector<HistoryScanner::File> HistoryScanner::files() const {
    std::vector<File> found;
    Discovery discovery(found);
    for (const Candidate& row : candidates()) {
        const fs::path location = row.path.starts_with('/') ? fs::path(row.path) : home_ / row.path;
        if (row.glob)
            discovery.considerFolder(location, *row.glob, row.source);
        else
            discovery.consider(location, row.source);
    }
    return found;
}

} // namespace mulvo
