#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "shellguard/HistoryScanner.h"

// Where an undo may write. The backup's list lies in a folder the user (or
// anything running as the user) can change, so a path it names is taken only
// when it is one this scanner itself would have found a history file at.
namespace mulvo {

namespace fs = std::filesystem;

namespace {

// The folder's real path, or empty when it can't be resolved.
fs::path real(const fs::path& folder) {
    std::error_code error;
    fs::path resolved = fs::canonical(folder, error);
    return error ? fs::path() : resolved;
}

bool inside(const fs::path& path, const fs::path& folder) {
    if (folder.empty()) return false;
    std::string prefix = folder.string();
    if (!prefix.ends_with('/')) prefix += '/';
    return path.string().starts_with(prefix);
}

} // namespace

std::optional<std::string> HistoryScanner::refusedTarget(const fs::path& original, HistorySource* source) const {
    const std::string notAHistory = original.string() + " is not a place where Mulvo finds history files";
    const fs::path parent = real(original.parent_path());
    // Recorded as its real path: a link anywhere on the way shows as a change.
    if (parent.empty()) return "The folder of " + original.string() + " is gone";
    if (parent / original.filename() != original) return notAHistory;

    std::vector<fs::path> roots = {real(home_)};
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        if (const auto found = environment_.find(name); found != environment_.end() && found->second.starts_with('/'))
            roots.push_back(real(found->second));
    if (std::ranges::none_of(roots, [&original](const fs::path& root) { return inside(original, root); }))
        return notAHistory;

    const std::string name = original.filename().string();
    const auto matches = [&](const Candidate& row) {
        const fs::path location = row.path.starts_with('/') ? fs::path(row.path) : home_ / row.path;
        if (row.glob) return real(location) == parent && name.ends_with(*row.glob) && !name.starts_with('.');
        // The row's own name, or the file its link led to when backed up.
        if (real(location.parent_path()) / location.filename() == original) return true;
        std::error_code error;
        const fs::path resolved = fs::weakly_canonical(location, error);
        return !error && resolved == original;
    };
    const std::vector<Candidate> rows = candidates();
    const auto known = std::ranges::find_if(rows, matches);
    if (known == rows.end()) return notAHistory;
    if (source) *source = known->source;

    struct stat info {};
    if (::lstat(original.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return "Couldn't look at " + original.string();
    }
    if (!S_ISREG(info.st_mode)) return original.string() + " is now a link or no regular file";
    return std::nullopt;
}

} // namespace mulvo
