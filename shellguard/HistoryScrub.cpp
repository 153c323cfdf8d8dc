#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <set>

#include "shellguard/SQLiteFile.h"
#include <system_error>

#include "base/FileDescriptor.h"
#include "engine/KeywordAutomaton.h"
#include "shellguard/AppendCarry.h"
#include "shellguard/HistoryLock.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/ShellHooks.h"
#include "shellguard/WholeFile.h"
#include "shellguard/XonshJSON.h"

namespace mulvo {

namespace fs = std::filesystem;

namespace {

constexpr int attempts = 4;
constexpr const char* changingProblem = "This file kept changing while Mulvo read it. Try again.";
constexpr const char* unknownProblem = "Unknown history file";
constexpr const char* noRecordProblem = "Removed, but Undo can't put these back: ";
constexpr const char* notCarriedProblem = "Removed, but lines a shell added meanwhile couldn't be kept: ";

// The text of a failure before anything was written or deleted.
std::string describe(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) return system->code().message();
    if (dynamic_cast<const WholeFile::Refused*>(&error)) return std::string("This file ") + error.what() + ".";
    return error.what(); // HistoryParseError, ShellHookError: texts for the user
}

// Which of the secrets occur in the file, read once in pieces: one walk of a
// keyword automaton (which ignores ASCII case) over each piece with the tail
// of the one before, then an exact look for the few it marked. A file that
// cannot be read holds none.
void lookForSecrets(const fs::path& file, const std::vector<std::string>& secrets, std::vector<bool>& held) {
    KeywordAutomaton::Words words;
    std::size_t longest = 0;
    for (std::size_t k = 0; k < secrets.size(); ++k)
        if (!secrets[k].empty()) {
            words.emplace_back(secrets[k], static_cast<std::int32_t>(k));
            longest = std::max(longest, secrets[k].size());
        }
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (words.empty() || fd.get() < 0) return;
    const KeywordAutomaton automaton(words);
    constexpr std::size_t piece = std::size_t{4} << 20;
    std::string window; // the last longest - 1 bytes of the piece before, then this piece
    std::vector<bool> marked;
    for (;;) {
        const std::size_t kept = window.size();
        window.resize(kept + piece);
        const ssize_t got = ::read(fd.get(), window.data() + kept, piece);
        window.resize(kept + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        marked.assign(secrets.size(), false);
        automaton.mark(window, marked);
        for (std::size_t k = 0; k < secrets.size(); ++k)
            if (marked[k] && !held[k]) held[k] = window.find(secrets[k]) != std::string::npos;
        window.erase(0, window.size() - std::min(window.size(), longest - 1));
    }
}

// Notes what the removal took in the backup; when that fails, the backup says
// nothing was, and an undo puts nothing back: the problem says so.
std::optional<std::string> record(const fs::path& file, const std::vector<std::int64_t>& removed,
                                  const fs::path& folder) {
    try {
        HistoryScanner::recordRemoved(file, removed, folder);
        return std::nullopt;
    } catch (const std::exception& failure) {
        return std::string(noRecordProblem) + describe(failure);
    }
}

std::optional<std::string> carry(int old, std::size_t read, const fs::path& file) {
    try {
        AppendCarry::carryOver(old, read, file);
        return std::nullopt;
    } catch (const std::exception& failure) {
        return std::string(notCarriedProblem) + describe(failure);
    }
}

double seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

} // namespace

std::vector<ScrubResult> HistoryScanner::scrub(const std::vector<HistoryFinding>& findings,
                                               const fs::path& backupFolder, const ScrubHooks& hooks) const {
    std::map<std::string, std::vector<HistoryFinding>> byFile; // path order, plain text comparison
    for (const HistoryFinding& finding : findings) byFile[finding.file.string()].push_back(finding);
    std::map<std::string, HistorySource> known;
    for (const File& file : files()) known.try_emplace(file.url.string(), file.source);

    std::vector<ScrubResult> results;
    for (const auto& [path, group] : byFile) {
        const auto source = known.find(path);
        if (source != known.end()) {
            results.push_back(scrub(group, path, source->second, backupFolder, hooks));
        } else if (group.front().format != HistoryFormat::sqlite) {
            const HistorySource named{group.front().app, group.front().format, "", "", std::nullopt, 1.0};
            results.push_back(scrub(group, path, named, backupFolder, hooks));
        } else {
            results.push_back({path, 0, group, {}, unknownProblem});
        }
    }
    return results;
}

ScrubResult HistoryScanner::scrub(const std::vector<HistoryFinding>& findings, const fs::path& file,
                                  const HistorySource& source, const fs::path& backupFolder,
                                  const ScrubHooks& hooks) const {
    std::error_code error;
    fs::path resolved = fs::canonical(file, error);
    if (error) resolved = file; // gone: the first read says so

    ScrubResult result{file, 0, {}, {}, std::nullopt};
    std::optional<std::string> afterWrite; // a problem once the file was changed
    const auto failed = [&](const std::exception& failure) {
        return ScrubResult{file, 0, findings, {}, describe(failure)};
    };
    try {
        if (source.format == HistoryFormat::sqlite) {
            const std::vector<HistoryEntry> read = SQLiteFile::entries(resolved, source);
            Match paired = match(findings, read);
            result.missing = std::move(paired.missing);
            if (!paired.found.empty()) {
                backUpForRemoval(resolved, std::nullopt, backupFolder, home_);
                std::vector<std::int64_t> rowids;
                std::vector<std::string> texts;
                for (std::size_t index : paired.found) {
                    rowids.push_back(read[index].rowid.value_or(-1));
                    texts.push_back(read[index].text);
                }
                result.removed = SQLiteFile::deleteRows(rowids, texts, resolved, source);
                afterWrite = record(resolved, rowids, backupFolder);
            }
        } else {
            std::set<std::size_t> places;
            std::set<std::string_view> texts;
            for (const HistoryFinding& finding : findings) {
                places.insert(finding.entryIndex);
                texts.insert(finding.entryText);
            }
            bool settled = false;
            for (int attempt = 0; attempt < attempts && !settled; ++attempt) {
                std::optional<HistoryLock> lock(std::in_place, resolved, source.format == HistoryFormat::zsh);
                const Stamp first = stamp(resolved);
                const std::string bytes = WholeFile::read(resolved, WholeFile::historyCap);
                // Only the commands a finding may pair with are kept: those at
                // a finding's place and those with a finding's text.
                Commands read;
                std::size_t count = 0;
                eachEntry(bytes, source, [&](HistoryEntry&& entry) {
                    const std::size_t index = count++;
                    if (places.contains(index) || texts.contains(entry.text)) read.emplace(index, std::move(entry));
                });
                Match paired = match(findings, read, count);
                result.missing = std::move(paired.missing);
                if (paired.found.empty()) {
                    settled = true;
                    break;
                }
                std::vector<HistoryEntry> cut;
                for (std::size_t index : paired.found) cut.push_back(read.at(index));
                backUpForRemoval(resolved, bytes, backupFolder, home_);
                // The file is checked once more right before the rename: a
                // shell that took no lock may have added a line meanwhile.
                // What it adds after that check goes to the file read, kept
                // open here, and is carried over once the new file stands.
                struct Changed {};
                std::optional<FileDescriptor> replaced;
                try {
                    ShellHooks::writeData(
                        [&](const ShellHooks::Put& put) { without(cut, bytes, source, put); }, resolved, 0600, {},
                        [&] {
                            if (hooks.betweenReads) hooks.betweenReads(resolved);
                            replaced.emplace(::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
                            if (replaced->get() < 0 || stamp(replaced->get()) != first) throw Changed{};
                            if (hooks.beforeRename) hooks.beforeRename(resolved);
                        });
                } catch (const Changed&) {
                    continue;
                }
                result.removed = static_cast<std::int64_t>(cut.size());
                settled = true;
                // Shells that lock wrote nothing meanwhile; let them go on first.
                lock.reset();
                afterWrite = carry(replaced->get(), bytes.size(), resolved);
                if (!afterWrite)
                    afterWrite = record(resolved, {paired.found.begin(), paired.found.end()}, backupFolder);
            }
            // Writing the last read would drop what the shell wrote since.
            if (!settled) return {file, 0, {}, {}, changingProblem};
        }
    } catch (const HistoryLock::Busy& busy) {
        return {file, 0, {}, {}, busy.what()}; // nothing went missing: the shell was busy
    } catch (const std::exception& failure) {
        return failed(failure);
    }

    std::set<std::string> picked;
    for (const HistoryFinding& finding : findings) picked.insert(finding.secret);
    HistoryFileReport report = scan(file, source);
    for (HistoryFinding& finding : report.findings)
        if (picked.contains(finding.secret)) result.leftover.push_back(std::move(finding));
    if (source.format == HistoryFormat::sqlite && result.leftover.empty()) {
        // Deleted rows may linger in the log or in free pages; each file is read once.
        const std::vector<std::string> secrets(picked.begin(), picked.end());
        std::vector<bool> held(secrets.size(), false);
        lookForSecrets(resolved.string() + "-wal", secrets, held);
        lookForSecrets(resolved, secrets, held);
        for (std::size_t k = 0; k < secrets.size(); ++k) {
            if (!held[k]) continue;
            const auto first = std::ranges::find(findings, secrets[k], &HistoryFinding::secret);
            result.leftover.push_back(*first);
        }
    }
    result.problem = report.problem ? std::move(report.problem) : std::move(afterWrite);
    return result;
}

namespace {

std::array<std::string, 3> stampOf(const struct stat& info) {
    std::array<char, 32> text{};
    char* end = std::to_chars(text.data(), text.data() + text.size(), seconds(info.st_mtim)).ptr;
    return {std::to_string(info.st_size), std::string(text.data(), end), std::to_string(info.st_ino)};
}

} // namespace

HistoryScanner::Stamp HistoryScanner::stamp(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) throw std::system_error(errno, std::generic_category());
    return stampOf(info);
}

HistoryScanner::Stamp HistoryScanner::stamp(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category());
    return stampOf(info);
}

HistoryScanner::Match HistoryScanner::match(const std::vector<HistoryFinding>& findings,
                                            const std::vector<HistoryEntry>& entries) {
    Commands all;
    for (std::size_t k = 0; k < entries.size(); ++k) all.emplace(k, entries[k]);
    return match(findings, all, entries.size());
}

HistoryScanner::Match HistoryScanner::match(const std::vector<HistoryFinding>& findings, const Commands& entries,
                                            std::size_t count) {
    std::vector<HistoryFinding> sorted = findings;
    std::ranges::stable_sort(sorted, {}, &HistoryFinding::entryIndex);
    std::set<std::size_t> used;
    Match paired;
    // Texts to the indexes that hold them in ascending order, built only when a finding moved.
    std::map<std::string_view, std::vector<std::size_t>> byText;
    for (const HistoryFinding& finding : sorted) {
        const auto in = entries.find(finding.entryIndex);
        if (finding.entryIndex < count && in != entries.end() && !used.contains(in->first) &&
            in->second.text == finding.entryText) {
            used.insert(in->first);
            continue;
        }
        if (byText.empty())
            for (const auto& [index, entry] : entries) byText[entry.text].push_back(index);
        const auto same = byText.find(finding.entryText);
        const auto free =
            same == byText.end()
                ? std::vector<std::size_t>::const_iterator{}
                : std::ranges::find_if(same->second, [&used](std::size_t k) { return !used.contains(k); });
        if (same == byText.end() || free == same->second.end()) {
            paired.missing.push_back(finding);
            continue;
        }
        used.insert(*free);
    }
    paired.found.assign(used.begin(), used.end());
    return paired;
}

std::string HistoryScanner::without(const std::vector<HistoryEntry>& entries, std::string_view data,
                                    const HistorySource& source) {
    std::string kept;
    kept.reserve(data.size());
    without(entries, data, source, [&kept](std::string_view piece) { kept.append(piece); });
    return kept;
}

void HistoryScanner::without(const std::vector<HistoryEntry>& entries, std::string_view data,
                             const HistorySource& source, const Put& put) {
    if (source.format == HistoryFormat::xonshJSON) {
        std::vector<std::int64_t> positions;
        for (const HistoryEntry& entry : entries)
            if (entry.rowid) positions.push_back(*entry.rowid);
        put(XonshJSON::without(positions, data)); // one session's file: small
        return;
    }
    std::vector<TextRange> ranges;
    ranges.reserve(entries.size());
    for (const HistoryEntry& entry : entries) ranges.push_back(entry.bytes);
    std::ranges::sort(ranges, {}, &TextRange::start);
    std::size_t from = 0;
    for (const TextRange& range : ranges) {
        if (range.start > from) put(data.substr(from, range.start - from));
        from = std::max(from, range.end);
    }
    if (from < data.size()) put(data.substr(from));
}

} // namespace mulvo
