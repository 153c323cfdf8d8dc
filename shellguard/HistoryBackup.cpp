#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "shellguard/HistoryBackupManifest.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/PrivateFiles.h"
#include "shellguard/SQLiteFile.h"
#include "shellguard/ShellHooks.h"
#include "shellguard/WholeFile.h"

namespace mulvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* manifestName = "manifest.json";
constexpr const char* damaged = "The backup's list of files is damaged, so nothing was put back.";

[[noreturn]] void fail(int number) { throw std::system_error(number, std::generic_category()); }

// Where the copy of `file` goes inside the folder's "files": its path below the
// home folder, else "other/" and its name; "-2", "-3", ... added while another
// item of the manifest has that copy already.
std::string copyName(const fs::path& file, const fs::path& home, const HistoryBackupManifest& manifest) {
    std::error_code error;
    fs::path resolvedHome = fs::canonical(home, error);
    if (error) resolvedHome = home;
    std::string prefix = resolvedHome.string();
    if (!prefix.ends_with('/')) prefix += '/';
    const std::string path = file.string();
    std::string relative = path.starts_with(prefix) ? path.substr(prefix.size()) : "other/" + file.filename().string();
    if (relative.empty()) relative = file.filename().string();
    const auto taken = [&manifest](const std::string& copy) {
        return std::ranges::any_of(manifest.items, [&copy](const auto& item) { return item.copy == copy; });
    };
    std::string copy = "files/" + relative;
    for (int suffix = 2; taken(copy); ++suffix) copy = "files/" + relative + "-" + std::to_string(suffix);
    return copy;
}

// Absolute (or, for a copy, relative) with every part a real name: no empty
// part, no "." and no "..".
bool plainParts(const std::string& path, bool absolute) {
    if (path.empty() || path.starts_with('/') != absolute) return false;
    std::size_t start = absolute ? 1 : 0;
    for (;;) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

// A manifest is written by this program, but it lies in a folder the user can
// change: nothing it names may lead a restore outside the backup for reading,
// or to a relative place for writing.
bool isSound(const HistoryBackupManifest::Item& item, const fs::path& folder) {
    if (!plainParts(item.original, true) || !plainParts(item.copy, false) || !item.copy.starts_with("files/"))
        return false;
    if (item.mode < 0 || item.mode > 0777) return false;
    std::error_code error;
    const fs::path inside = fs::canonical(folder, error);
    if (error) return false;
    const fs::path copy = fs::weakly_canonical(folder / item.copy, error);
    if (error) return false;
    return copy.string().starts_with(inside.string() + "/");
}

std::string readCopy(const fs::path& file) {
    try {
        return WholeFile::read(file, WholeFile::historyCap);
    } catch (const std::system_error& failure) {
        throw ShellHookError::unreadable(file, failure.code().message());
    } catch (const WholeFile::Refused& refused) {
        throw ShellHookError::unreadable(file, refused.what());
    }
}

HistoryBackupManifest manifestOf(const fs::path& manifestFile) {
    try {
        if (std::optional<HistoryBackupManifest> read =
                HistoryBackupManifest::parse(WholeFile::read(manifestFile, WholeFile::textCap)))
            return std::move(*read);
    } catch (const std::exception&) {
        // None yet, or unreadable: a new one replaces it.
    }
    return {std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()), {}};
}

void save(const HistoryBackupManifest& manifest, const fs::path& manifestFile) {
    ShellHooks::writeData(manifest.text(), manifestFile, 0600);
    if (::chmod(manifestFile.c_str(), 0600) != 0) fail(errno);
}

// How one backup makes its copy: from the file, through SQLite, or from the
// bytes a removal read.
struct Copying {
    bool sqlite = false;
    std::optional<std::string_view> read;
    std::optional<std::vector<std::int64_t>> removed; // what the item records at first
};

// A removal may ask again on each of its attempts: a plain backup keeps the
// first copy, and one made from the bytes read replaces it.
void store(const fs::path& file, const Copying& how, const fs::path& folder, const fs::path& home) {
    PrivateFiles::makeFolder(folder);
    const fs::path manifestFile = folder / manifestName;
    HistoryBackupManifest manifest = manifestOf(manifestFile);
    auto item = std::ranges::find(manifest.items, file.string(), &HistoryBackupManifest::Item::original);
    if (item != manifest.items.end() && (!how.read || item->sqlite)) return;
    if (item == manifest.items.end()) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) fail(errno);
        const int mode = static_cast<int>(info.st_mode & 0777);
        manifest.items.push_back({file.string(), copyName(file, home, manifest), mode, how.sqlite, how.removed});
        item = manifest.items.end() - 1;
    }
    item->removed = how.removed;

    const fs::path copy = folder / item->copy;
    PrivateFiles::makeFolder(copy.parent_path());
    // Left by a backup that stopped before its manifest was written, or by an
    // earlier attempt of this removal.
    if (::unlink(copy.c_str()) != 0 && errno != ENOENT) fail(errno);
    if (how.sqlite)
        SQLiteFile::open(file, false, [&copy](SQLiteFile& database) {
            database.exec("VACUUM INTO " + SQLiteFile::quote(copy.string()));
        });
    else if (how.read)
        PrivateFiles::writeFile(copy, *how.read);
    else
        PrivateFiles::copyFile(file, copy);
    if (::chmod(copy.c_str(), 0600) != 0) fail(errno);
    save(manifest, manifestFile);
}

} // namespace

void HistoryScanner::backUp(const fs::path& file, bool sqlite, const fs::path& folder, const fs::path& home) {
    store(file, {sqlite, std::nullopt, std::nullopt}, folder, home);
}

void HistoryScanner::backUpForRemoval(const fs::path& file, std::optional<std::string_view> read,
                                      const std::vector<std::int64_t>& removed, const fs::path& folder,
                                      const fs::path& home) {
    store(file, {!read, read, removed}, folder, home);
}

fs::path HistoryScanner::newBackupFolder(const fs::path& parent, const std::string& name) {
    PrivateFiles::makeFolder(parent);
    fs::path folder = parent / name;
    // mkdir claims a name at once: two removals never share a folder.
    for (int suffix = 2; ::mkdir(folder.c_str(), 0700) != 0; ++suffix) {
        if (errno != EEXIST) fail(errno);
        folder = parent / (name + "-" + std::to_string(suffix));
    }
    if (::chmod(folder.c_str(), 0700) != 0) fail(errno);
    return folder;
}

std::vector<fs::path> HistoryScanner::restore(const fs::path& backup) const {
    const fs::path manifestFile = backup / manifestName;
    std::string text;
    try {
        text = WholeFile::read(manifestFile, WholeFile::textCap);
    } catch (const std::system_error& error) {
        throw ShellHookError::unreadable(manifestFile, error.code().message());
    } catch (const WholeFile::Refused& refused) {
        throw ShellHookError::unreadable(manifestFile, refused.what());
    }
    const std::optional<HistoryBackupManifest> manifest = HistoryBackupManifest::parse(text);
    if (!manifest ||
        !std::ranges::all_of(manifest->items, [&backup](const auto& item) { return isSound(item, backup); }))
        throw HistoryParseError::unsafe(damaged);
    struct Step {
        const HistoryBackupManifest::Item& item;
        HistorySource source;
        std::optional<std::string> bytes; // none: rows put back into a live database
    };
    std::vector<Step> steps;
    for (const HistoryBackupManifest::Item& item : manifest->items) {
        HistorySource source;
        if (const std::optional<std::string> why = refusedTarget(item.original, &source))
            throw HistoryParseError::unsafe(*why + ", so nothing was put back.");
        steps.push_back({item, source, std::nullopt});
    }
    // Each text file merged before anything is written: only the commands
    // the removal took go back, and what the shell wrote since stays.
    for (Step& step : steps) {
        const fs::path target = step.item.original;
        std::error_code error;
        const bool there = fs::exists(fs::symlink_status(target, error));
        if (step.item.sqlite && there) continue;
        std::string saved = readCopy(backup / step.item.copy);
        step.bytes = there ? putBack(saved, readCopy(target), step.source, target.string(), step.item.removed)
                           : std::move(saved);
    }

    std::vector<fs::path> restored;
    for (const Step& step : steps) {
        const fs::path target = step.item.original;
        // A file that is there keeps its mode; one made anew is the user's alone.
        const auto mode = static_cast<mode_t>(step.item.mode) & 0600;
        if (step.bytes)
            ShellHooks::writeData(*step.bytes, target, mode);
        else
            SQLiteFile::putBackRows(backup / step.item.copy, target, step.source, step.item.removed);
        restored.push_back(target);
    }
    return restored;
}

} // namespace mulvo
