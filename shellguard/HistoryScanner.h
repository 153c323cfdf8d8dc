#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shellguard/HistoryEntry.h"
#include "shellguard/HistoryFinding.h"
#include "shellguard/HistorySource.h"
#include "shellguard/ScrubResult.h"

namespace mulvo {

// The first secret of a command: its kind and its exact text. `others` are
// the texts of any further secrets in it, which a preview masks as well.
struct DetectedSecret {
    std::string kind;
    std::string value;
    std::vector<std::string> others = {};

    bool operator==(const DetectedSecret&) const = default;
};

// Test points inside a removal, each called with the text file at hand; see
// HistoryScanner::scrub.
struct ScrubHooks {
    std::function<void(const std::filesystem::path& file)> betweenReads = {};
    std::function<void(const std::filesystem::path& file)> beforeRename = {};
};

// Finds the history files of the shells and REPLs under a home folder and reads
// them. A plain value: a copy can be handed to a background scan.
//
// candidates() is the fixed table of known locations, adjusted by HISTFILE,
// ZDOTDIR, XDG_DATA_HOME and XDG_CONFIG_HOME from the environment captured at
// construction; files() turns it into the regular files that exist now. The
// readers turn a file's bytes into commands with the exact byte ranges they
// occupy, so that removing one cuts just its bytes.
class HistoryScanner {
public:
    using Environment = std::map<std::string, std::string>;
    using Detector = std::function<std::optional<DetectedSecret>(const std::string& command)>;

    // One row of the table: a file, or with a glob a folder whose files ending
    // in the glob are meant. A path without a leading "/" is relative to home.
    struct Candidate {
        std::string path;
        std::optional<std::string> glob;
        HistorySource source;

        bool operator==(const Candidate&) const = default;
    };

    struct File {
        std::filesystem::path url;
        HistorySource source;

        bool operator==(const File&) const = default;
    };

    // Nushell's SQLite history: the rows of the table for it carry these values.
    static const HistorySource nushellDB;

    HistoryScanner(std::filesystem::path home, Environment environment = {}, Detector detector = {});

    const std::filesystem::path& home() const { return home_; }
    const Environment& environment() const { return environment_; }
    const Detector& detector() const { return detector_; }

    std::vector<Candidate> candidates() const;
    // The existing history files in table order, then name order within a
    // folder. Each file is reported once, at its first row, under the location
    // the row names (links unresolved). Only regular files count: a device or
    // a pipe (HISTFILE=/dev/null) would block a whole-file read.
    std::vector<File> files() const;

    // The commands of a file's contents in its source's format. Throws
    // HistoryParseError for a file whose shape is unsafe to read or rewrite,
    // and for databases, which are read from their file.
    static std::vector<HistoryEntry> entries(std::string_view contents, const HistorySource& source);
    // The same commands handed over one at a time, so that a caller who needs
    // each only once never holds them all.
    using EntrySink = std::function<void(HistoryEntry&& entry)>;
    static void eachEntry(std::string_view contents, const HistorySource& source, const EntrySink& sink);

    // One report per file of files(), in that order. Only reads.
    std::vector<HistoryFileReport> scan() const;
    // Never throws: a file that cannot be read gets a report with a problem.
    HistoryFileReport scan(const std::filesystem::path& file, const HistorySource& source) const;
    // The command on one line with each secret masked, at most `limit`
    // characters (grapheme clusters).
    static std::string preview(std::string_view text, const std::vector<std::string>& secrets, std::size_t limit = 160);

    // Deletes database rows that still hold the commands that were read; the
    // number deleted. See SQLiteFile::deleteRows.
    static std::int64_t deleteRows(const std::vector<std::int64_t>& rowids, const std::filesystem::path& file,
                                   const HistorySource& source, const std::vector<std::string>& texts);

    // Removes the findings from their files, one result per file in path
    // order; never throws. Each file is backed up into `backupFolder` before
    // it changes, rewritten under the shells' locks only when it did not
    // change since it was read but for lines added at its end (checked right
    // before the rename, else read again), and scanned again to confirm; what
    // a shell appended to the old file, before that check or after it, is
    // carried over to the new one, and the problem names what could not be. A
    // text file above
    // WholeFile::historyCap is refused. The hooks are called with a text file
    // once its new contents are written aside: `betweenReads` before that last
    // check, `beforeRename` after it.
    std::vector<ScrubResult> scrub(const std::vector<HistoryFinding>& findings,
                                   const std::filesystem::path& backupFolder, const ScrubHooks& hooks = {}) const;

    // Copies the file into the folder ("files/" + its path below `home`, else
    // "files/other/" + its name) and records it in the folder's manifest.json;
    // nothing when the manifest has it already. A database is copied with
    // VACUUM INTO. The folders are 0700, the copy and the manifest 0600.
    // Throws std::system_error, HistoryParseError or ShellHookError.
    static void backUp(const std::filesystem::path& file, bool sqlite, const std::filesystem::path& folder,
                       const std::filesystem::path& home);
    // The same for a removal, whose item records what it takes: see
    // HistoryBackupManifest::Item::removed. Recorded before anything is
    // written, it holds whatever happens next; an undo puts back only what is
    // missing. The copy of a text file is `read`, the bytes the removal read
    // (none: a database, copied as above); a later call for the same file, on
    // the removal's next attempt, replaces that copy and that record, since
    // nothing was written in between.
    static void backUpForRemoval(const std::filesystem::path& file, std::optional<std::string_view> read,
                                 const std::vector<std::int64_t>& removed, const std::filesystem::path& folder,
                                 const std::filesystem::path& home);
    // Makes a new, empty 0700 folder for one removal's backup: `name` in
    // `parent`, else with "-2", "-3", ... added. Throws std::system_error.
    static std::filesystem::path newBackupFolder(const std::filesystem::path& parent, const std::string& name);
    // Puts back what the removal took from every file the folder's manifest
    // lists, in its order, and gives them: a file that is gone comes back
    // whole, a text file through putBack(), a database's missing rows
    // through SQLiteFile::putBackRows(). Nothing is written unless every
    // item is sound, goes where refusedTarget() allows and merges. A file that exists keeps its mode; one
    // made anew gets the recorded mode, at most 0600. Throws at the first
    // item that fails, those before it staying restored.
    std::vector<std::filesystem::path> restore(const std::filesystem::path& backup) const;
    // Why a restore may not write at `original` (a real path, as backUp()
    // records it), or nothing: it must be where files() would find a
    // history file, below the home or an XDG data, config or state folder,
    // in a folder that exists, and a regular file or absent.
    // `source`, when given, learns how the file there is read.
    std::optional<std::string> refusedTarget(const std::filesystem::path& original,
                                             HistorySource* source = nullptr) const;
    // The file `now`, which a removal made from `saved` (cutting whole
    // commands) and a shell may have added to since, with the cut commands
    // back in their places: those `removed` names by their position among
    // the saved commands, and without that record every saved command `now`
    // lacks. Commands deleted by other hands since stay out. Throws
    // HistoryParseError, a text for the user naming the file as `name`, when
    // that can't be done without a loss.
    static std::string putBack(std::string_view saved, std::string_view now, const HistorySource& source,
                               const std::string& name,
                               const std::optional<std::vector<std::int64_t>>& removed = std::nullopt);

    // Findings paired with the entries of the file as it is now: an entry at
    // the finding's index with its text, else the first unused one with it.
    struct Match {
        std::vector<std::size_t> found; // entry indexes, ascending
        std::vector<HistoryFinding> missing;
    };
    static Match match(const std::vector<HistoryFinding>& findings, const std::vector<HistoryEntry>& entries);
    // The same over some of a file's `count` commands, by their index: those
    // a finding may pair with.
    using Commands = std::map<std::size_t, HistoryEntry>;
    static Match match(const std::vector<HistoryFinding>& findings, const Commands& entries, std::size_t count);
    // The file's bytes without the entries: their byte ranges cut out, every
    // other byte kept; for xonsh JSON the commands at their rowid positions.
    static std::string without(const std::vector<HistoryEntry>& entries, std::string_view data,
                               const HistorySource& source);
    // The same handed to `put` in pieces, never held whole.
    using Put = std::function<void(std::string_view piece)>;
    static void without(const std::vector<HistoryEntry>& entries, std::string_view data, const HistorySource& source,
                        const Put& put);

    struct Line {
        TextRange content; // without the line feed
        TextRange whole;   // with it, when there is one
    };
    // The lines of a text one at a time, as splitLines() gives them.
    class LineCursor {
    public:
        explicit LineCursor(std::string_view bytes) : bytes_(bytes) {}
        std::optional<Line> next();

    private:
        std::size_t nextFeed();

        std::string_view bytes_;
        std::size_t at_ = 0;
        // History lines are short: the line feeds are found 64 bytes at a
        // time, one bit each in `feeds_` for those of the block at `block_`
        // not yet passed; `scanned_` is where the next block starts.
        std::size_t block_ = 0;
        std::size_t scanned_ = 0;
        std::uint64_t feeds_ = 0;
    };
    // Lines end at line feeds only; a final line without one is a line too.
    static std::vector<Line> splitLines(std::string_view bytes);

    static std::vector<HistoryEntry> zsh(std::string_view bytes);
    static std::vector<HistoryEntry> bash(std::string_view bytes);
    static std::vector<HistoryEntry> fish(std::string_view bytes);
    static void zsh(std::string_view bytes, const EntrySink& sink);
    static void bash(std::string_view bytes, const EntrySink& sink);
    static void fish(std::string_view bytes, const EntrySink& sink);

    // The reader of formats without metadata: a line whose content `continues`
    // goes on to the next; `decode` turns the joined lines into the command,
    // which without one they are as they stand.
    using LineTest = std::function<bool(std::string_view content)>;
    using Decode = std::function<std::string(const std::string& text)>;
    static std::vector<HistoryEntry> simple(std::string_view bytes, const LineTest& continues, const Decode& decode);
    static void simple(std::string_view bytes, const LineTest& continues, const Decode& decode, const EntrySink& sink);

    // zsh stores bytes 0x83..0x9F and NUL as 0x83 and the byte XOR 0x20.
    static std::string unmetafy(std::string_view bytes);
    // libedit's escapes (octal, \n, \^c, \M-c and the like) read back.
    static std::string unvis(std::string_view text);
    // The bytes of a range as text, invalid UTF-8 replaced by U+FFFD.
    static std::string text(std::string_view bytes, TextRange range);

private:
    // The entries a reader hands to its sink, gathered.
    static std::vector<HistoryEntry> collected(const std::function<void(const EntrySink& sink)>& read);

    // Where a history in the format may be cut so that the two parts read as
    // the whole does: after the last command in `bytes` that surely ends
    // there, or 0. Nothing for formats read whole.
    using Cut = std::size_t (*)(std::string_view bytes);
    static Cut pieceCut(HistoryFormat format);

    ScrubResult scrub(const std::vector<HistoryFinding>& findings, const std::filesystem::path& file,
                      const HistorySource& source, const std::filesystem::path& backupFolder,
                      const ScrubHooks& hooks) const;

    std::filesystem::path home_;
    Environment environment_;
    Detector detector_;
};

} // namespace mulvo
