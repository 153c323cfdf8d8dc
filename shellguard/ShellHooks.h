#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextRange.h"
#include "shellguard/Shell.h"

namespace mulvo {

// One shell's hook as the files show it now.
struct ShellHookStatus {
    Shell shell = Shell::zsh;
    std::optional<std::string> binary; // the shell's executable, when one was found
    std::vector<std::filesystem::path> historyFiles;
    bool hookInstalled = false;
    bool partlyInstalled = false;
    std::vector<std::filesystem::path> rcFiles; // whether they exist or not

    // The shell itself is installed (not the hook).
    bool isInstalled() const { return binary.has_value(); }

    bool operator==(const ShellHookStatus&) const = default;
};

// A hook change or an atomic write that failed; description() is shown to the user.
class ShellHookError : public std::runtime_error {
public:
    enum class Kind { unreadable, unwritable, brokenBlock };

    static ShellHookError unreadable(const std::filesystem::path& file, const std::string& reason);
    static ShellHookError unwritable(const std::filesystem::path& file, const std::string& reason);
    static ShellHookError brokenBlock(const std::filesystem::path& file);
    // An end marker with no start marker before it.
    static ShellHookError strayEnd(const std::filesystem::path& file);

    Kind kind() const { return kind_; }
    const std::filesystem::path& file() const { return file_; }
    std::string description() const { return what(); }

private:
    ShellHookError(Kind kind, std::filesystem::path file, const std::string& description);

    Kind kind_;
    std::filesystem::path file_;
};

// Where each shell keeps its startup files, history, executable and the hook
// script, and the careful file work the hooks need: reading startup files,
// finding the marked block, atomic writes and dated copies. Every answer is
// read from the file system at the moment of the call.
class ShellHooks {
public:
    using Environment = std::map<std::string, std::string, std::less<>>;
    using Clock = std::chrono::system_clock;
    // Called with the temporary file once it holds the data, before it gets
    // its final mode and is renamed.
    using Written = std::function<void(const std::filesystem::path& temporary)>;

    static constexpr std::string_view beginMarker = "# >>> mulvo >>>";
    static constexpr std::string_view endMarker = "# <<< mulvo <<<";
    static constexpr std::string_view createdFlag = "# mulvo: created this file";
    static constexpr std::string_view joinedFlag = "# mulvo: added the line break above";
    static constexpr std::size_t minCheckLength = 12;

    // Only ZDOTDIR, XDG_CONFIG_HOME and XDG_DATA_HOME are read from the
    // environment. Without backups: the data home's "Mulvo/Backups/rc";
    // without searchPaths: the system's and the home's usual bin folders.
    ShellHooks(std::filesystem::path home, std::string checkPath, Environment environment = {},
               std::optional<std::filesystem::path> backups = std::nullopt,
               std::optional<std::vector<std::string>> searchPaths = std::nullopt);

    const std::filesystem::path& home() const { return home_; }
    const std::string& checkPath() const { return checkPath_; }
    const Environment& environment() const { return environment_; }
    const std::filesystem::path& backups() const { return backups_; }
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Always under the home folder, whatever XDG_CONFIG_HOME says.
    std::filesystem::path hooksFolder() const { return home_ / ".config/mulvo/hooks"; }
    std::filesystem::path hookFile(Shell shell) const;

    // The startup files that carry the shell's block; never empty.
    std::vector<std::filesystem::path> rcFiles(Shell shell) const;
    // The shell's history files that exist now.
    std::vector<std::filesystem::path> historyFiles(Shell shell) const;
    // The first executable in folder order, then name order.
    std::optional<std::string> binary(Shell shell) const;
    // Never fails: an unreadable startup file counts as one without the block.
    ShellHookStatus status(Shell shell) const;
    std::vector<ShellHookStatus> status() const;

    // The text of a regular file of at most WholeFile::textCap bytes, links
    // followed. Throws ShellHookError (unreadable).
    static std::string readText(const std::filesystem::path& file);
    // The marked block: from a begin marker at a line start to the first end
    // marker after it, with one line feed after that when there is one.
    static std::optional<TextRange> blockRange(std::string_view text);
    // Replaces the file (through a link: the file it points to) in one step.
    // An existing file keeps its mode; a new one gets `newMode`. The data sits
    // in a 0600 temporary file until the rename. Throws ShellHookError
    // (unwritable), the target then left as it was.
    static void writeData(std::string_view data, const std::filesystem::path& file, mode_t newMode,
                          const Written& written = {});
    // The same with the data handed over in pieces: `fill` calls `put` for
    // each, so that a large file is never held whole. `ready` runs once the
    // temporary file is complete, right before the rename; whatever it throws
    // stops the write and passes through as it is.
    using Put = std::function<void(std::string_view piece)>;
    using Fill = std::function<void(const Put& put)>;
    static void writeData(const Fill& fill, const std::filesystem::path& file, mode_t newMode,
                          const Written& written = {}, const std::function<void()>& ready = {});
    static void writeText(std::string_view text, const std::filesystem::path& file, mode_t newMode) {
        writeData(text, file, newMode);
    }
    // "yyyy-MM-dd'T'HH-mm-ss" in local time, for backup names.
    static std::string stamp(Clock::time_point date);
    // A copy of a startup file in the backups folder, named after it and the
    // time, before a change. Gives the copy's location.
    std::filesystem::path backUp(const std::filesystem::path& file, Clock::time_point now = Clock::now()) const;

    // Literals that stand for a text exactly as it is: sq for zsh and bash,
    // then fish, PowerShell, Nushell (a raw string) and Python (xonsh).
    static std::string sq(std::string_view text);
    static std::string fishQuote(std::string_view text);
    static std::string psQuote(std::string_view text);
    static std::string nuQuote(std::string_view text);
    static std::string pyQuote(std::string_view text);

    // The shell's hook script, which asks the checker at checkPath about each
    // command line of at least minCheckLength characters. Reads only checkPath.
    std::string snippet(Shell shell) const;
    // The marked block that loads the hook script from a startup file, with
    // the flags that let remove() give the file back byte for byte.
    std::string rcBlock(Shell shell, const std::filesystem::path& rc, bool created, bool joined) const;

    // Checks every startup file, then writes the script and adds or
    // refreshes the block in each startup file in order, each existing file
    // copied first. A startup file that can't be read or holds a broken block
    // stops it before anything is written; a later error (ShellHookError or
    // std::system_error) leaves what changed changed.
    void install(Shell shell) const;
    // Takes each block out, then the script, and the hooks folder when empty.
    void remove(Shell shell) const;

private:
    // The literal of the shell's own language.
    static std::string quoted(Shell shell, std::string_view text);
    std::vector<std::string> loadLines(Shell shell) const;
    // Any item at the path counts, a dangling link too.
    static bool present(const std::filesystem::path& path);
    std::optional<std::string> variable(std::string_view name) const;
    std::filesystem::path configHome() const;
    std::filesystem::path dataHome() const;
    std::filesystem::path zFolder() const;

    std::filesystem::path home_;
    std::string checkPath_;
    Environment environment_;
    std::filesystem::path backups_;
    std::vector<std::string> searchPaths_;
};

} // namespace mulvo
