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
constexpr const char* notCarriedProblem = "Removed, but lines a shell added meanwhile couldn't be kept: ";
constexpr const char* stillOpenProblem =
    "Removed, but a program still has the old file open: lines it adds from now on won't be kept.";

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

// Whether the open file starts with `bytes` (and, unless `grown` may be, holds
// nothing more): a shell that only appended since the read leaves it so.
bool startsWith(int fd, std::string_view bytes, bool grown) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw std::system_error(errno, std::generic_category());
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < bytes.size() || (!grown && size != bytes.size())) return false;
    std::string piece(std::min<std::size_t>(bytes.size(), std::size_t{1} << 20), '\0');
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t got =
            ::pread(fd, piece.data(), std::min(piece.size(), bytes.size() - at), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category());
        if (got == 0 ||
            bytes.compare(at, static_cast<std::size_t>(got), piece.data(), static_cast<std::size_t>(got)) != 0)
            return false;
        at += static_cast<std::size_t>(got);
    }
    return true;
}

// Carries what a shell appended to the replaced file into the new one, and
// says what did not reach the file that `file` names now.
std::optional<std::string> carry(int old, std::size_t read, int into, const fs::path& file) {
    AppendCarry::Carried carried;
    try {
        carried = AppendCarry::carryOver(old, read, into);
    } catch (const std::exception& failure) {
        return std::string(notCarriedProblem) + describe(failure);
    }
    struct stat written {};
    struct stat there {};
    const bool inPlace = ::fstat(into, &written) == 0 && ::stat(file.c_str(), &there) == 0 &&
                         written.st_dev == there.st_dev && written.st_ino == there.st_ino;
    if (carried.bytes > 0 && !inPlace) {
        const std::string count =
            carried.lines == 1 ? "1 line" : std::to_string(std::max<std::uint64_t>(carried.lines, 1)) + " lines";
        return "Removed, but another file took this one's place meanwhile, so " + count +
               " a shell added couldn't be kept.";
    }
    if (carried.stillWritten) return stillOpenProblem;
    return std::nullopt;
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
                std::vector<std::int64_t> rowids;
                std::vector<std::string> texts;
                for (std::size_t index : paired.found) {
                    rowids.push_back(read[index].rowid.value_or(-1));
                    texts.push_back(read[index].text);
                }
                backUpForRemoval(resolved, std::nullopt, rowids, backupFolder, home_);
                result.removed = SQLiteFile::deleteRows(rowids, texts, resolved, source);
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
                // The record of what is taken goes with the copy, before the
                // write: whatever happens after it, an undo can put it back.
                backUpForRemoval(resolved, bytes, {paired.found.begin(), paired.found.end()}, backupFolder, home_);
                // The file is checked once more right before the rename: a
                // shell that took no lock may have added lines meanwhile,
                // which the new file gets at its end like those added after
                // the check, to the file read, kept open here. A file that
                // changed otherwise is read again. A xonsh session is one
                // document, never appended to.
                struct Changed {};
                std::optional<FileDescriptor> replaced;
                std::optional<FileDescriptor> into; // the new file, for the carry
                try {
                    ShellHooks::writeData(
                        [&](const ShellHooks::Put& put) { without(cut, bytes, source, put); }, resolved, 0600,
                        [&](const fs::path& temporary) {
                            into.emplace(::open(temporary.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
                            if (into->get() < 0) throw std::system_error(errno, std::generic_category());
                        },
                        [&] {
                            if (hooks.betweenReads) hooks.betweenReads(resolved);
                            replaced.emplace(::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
                            if (replaced->get() < 0 ||
                                !startsWith(replaced->get(), bytes, source.format != HistoryFormat::xonshJSON))
                                throw Changed{};
                            if (hooks.beforeRename) hooks.beforeRename(resolved);
                        });
                } catch (const Changed&) {
                    continue;
                }
                result.removed = static_cast<std::int64_t>(cut.size());
                settled = true;
                // Shells that lock wrote nothing meanwhile; let them go on first.
                lock.reset();
                afterWrite = carry(replaced->get(), bytes.size(), into->get(), resolved);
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
