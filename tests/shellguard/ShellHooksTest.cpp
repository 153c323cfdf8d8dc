/*
 * Tests ShellHooks, which finds each shell's startup and history files under a home folder and an
 * environment, reports how far its hook is installed, finds its marker block, and reads, writes
 * and backs up those files. Every case builds its own temporary home so that file existence drives
 * the lookups. The write tests check that a file is replaced through a private temporary file that
 * is renamed into place, that symlinks and existing modes are kept, and that nothing is left
 * behind on failure. Backups are named with a timestamp stamp and go into folders that only the
 * owner can open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "shellguard/ShellHooks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// Lists a folder's entries sorted, so a test can show that no temporary files were left beside the
// target.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// Paths in the tables: a leading "~" stands for the temporary home.
std::string expand(const std::string& text, const fs::path& home) {
    // Only a leading tilde is replaced: "~/z" becomes the home followed by "/z". An empty value
    // stays empty, which the empty-ZDOTDIR case relies on.
    return text.starts_with('~') ? home.string() + text.substr(1) : text;
}

ShellHooks::Environment expand(const ShellHooks::Environment& environment, const fs::path& home) {
    ShellHooks::Environment expanded;
    for (const auto& [name, value] : environment) expanded[name] = expand(value, home);
    return expanded;
}

// Turns paths into strings so they compare directly with the expanded expectations.
std::vector<std::string> strings(const std::vector<fs::path>& paths) {
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    for (const fs::path& path : paths) texts.push_back(path.string());
    return texts;
}

// The existing files are written before ShellHooks is built, because some lookups depend on which
// files are present.
struct LocationCase {
    const char* name;
    Shell shell;
    ShellHooks::Environment environment;
    std::vector<std::string> existing; // files made under the home first
    std::vector<std::string> expected;
};

// The history flag chooses between historyFiles and rcFiles; each case gets a new home, so files
// from one case never affect another.
void checkLocations(const std::vector<LocationCase>& cases, bool history) {
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder home;
        for (const std::string& file : c.existing) test::writeFile(expand(file, home.path()), "x\n");
        const ShellHooks hooks(home.path(), "/opt/mulvo-check", expand(c.environment, home.path()));
        std::vector<std::string> expected;
        for (const std::string& path : c.expected) expected.push_back(expand(path, home.path()));
        EXPECT_EQ(strings(history ? hooks.historyFiles(c.shell) : hooks.rcFiles(c.shell)), expected);
    }
}

// The cases show these rules: bash gets .bashrc plus the first of .bash_profile, .bash_login and
// .profile that exists, and .bash_profile when none does. fish ignores a relative XDG_CONFIG_HOME.
// xonsh takes rc.xsh unless only .xonshrc exists.
TEST(ShellHooks, StartupFiles) {
    checkLocations(
        {
            {"zsh", Shell::zsh, {}, {}, {"~/.zshrc"}},
            {"zsh in ZDOTDIR", Shell::zsh, {{"ZDOTDIR", "~/z"}}, {}, {"~/z/.zshrc"}},
            {"empty ZDOTDIR is the root, as zsh reads it", Shell::zsh, {{"ZDOTDIR", ""}}, {}, {"/.zshrc"}},
            {"bash without login files", Shell::bash, {}, {}, {"~/.bashrc", "~/.bash_profile"}},
            {"bash with .profile only", Shell::bash, {}, {"~/.profile"}, {"~/.bashrc", "~/.profile"}},
            {"bash: .bash_login before .profile",
             Shell::bash,
             {},
             {"~/.profile", "~/.bash_login"},
             {"~/.bashrc", "~/.bash_login"}},
            {"bash: .bash_profile first",
             Shell::bash,
             {},
             {"~/.profile", "~/.bash_profile"},
             {"~/.bashrc", "~/.bash_profile"}},
            {"fish, absolute config home",
             Shell::fish,
             {{"XDG_CONFIG_HOME", "~/cfg"}},
             {},
             {"~/cfg/fish/conf.d/mulvo.fish"}},
            {"fish, relative config home ignored",
             Shell::fish,
             {{"XDG_CONFIG_HOME", "cfg"}},
             {},
             {"~/.config/fish/conf.d/mulvo.fish"}},
            {"nushell", Shell::nushell, {}, {}, {"~/.config/nushell/config.nu"}},
            {"nushell, relative config home",
             Shell::nushell,
             {{"XDG_CONFIG_HOME", "cfg"}},
             {},
             {"~/.config/nushell/config.nu"}},
            {"nushell, absolute config home",
             Shell::nushell,
             {{"XDG_CONFIG_HOME", "~/cfg"}},
             {},
             {"~/cfg/nushell/config.nu"}},
            {"pwsh", Shell::pwsh, {}, {}, {"~/.config/powershell/Microsoft.PowerShell_profile.ps1"}},
            {"xonsh with .xonshrc only", Shell::xonsh, {}, {"~/.xonshrc"}, {"~/.xonshrc"}},
            {"xonsh with both", Shell::xonsh, {}, {"~/.xonshrc", "~/.config/xonsh/rc.xsh"}, {"~/.config/xonsh/rc.xsh"}},
            {"xonsh with neither", Shell::xonsh, {}, {}, {"~/.config/xonsh/rc.xsh"}},
        },
        false);
}

// Only files that exist are listed. In ZDOTDIR, zsh lists .zsh_history before .zhistory and
// ignores the file in the home. An empty XDG_DATA_HOME falls back to ~/.local/share. Nushell's
// history is looked for beside its startup file, and a xonsh history folder counts as a file.
TEST(ShellHooks, HistoryFiles) {
    checkLocations(
        {
            {"zsh in ZDOTDIR, both names",
             Shell::zsh,
             {{"ZDOTDIR", "~/z"}},
             {"~/.zsh_history", "~/z/.zhistory", "~/z/.zsh_history"},
             {"~/z/.zsh_history", "~/z/.zhistory"}},
            {"bash, none yet", Shell::bash, {}, {}, {}},
            {"bash", Shell::bash, {}, {"~/.bash_history"}, {"~/.bash_history"}},
            {"fish, empty data home",
             Shell::fish,
             {{"XDG_DATA_HOME", ""}},
             {"~/.local/share/fish/fish_history"},
             {"~/.local/share/fish/fish_history"}},
            {"nushell beside its startup file",
             Shell::nushell,
             {{"XDG_CONFIG_HOME", "~/cfg"}},
             {"~/cfg/nushell/history.sqlite3", "~/.config/nushell/history.txt"},
             {"~/cfg/nushell/history.sqlite3"}},
            {"pwsh in the data home",
             Shell::pwsh,
             {{"XDG_DATA_HOME", "~/data"}},
             {"~/data/powershell/PSReadLine/ConsoleHost_history.txt"},
             {"~/data/powershell/PSReadLine/ConsoleHost_history.txt"}},
            {"xonsh: a folder counts",
             Shell::xonsh,
             {},
             {"~/.local/share/xonsh/history_json/a.json"},
             {"~/.local/share/xonsh/history_json"}},
        },
        true);
}

TEST(ShellHooks, DefaultsAndNames) {
    test::TempFolder home;
    const ShellHooks plain(home.path(), "/c", {{"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", "/elsewhere"}});
    // The relative XDG_DATA_HOME is ignored, so backups fall back to the home's .local/share; the
    // absolute one below is used as given.
    EXPECT_EQ(plain.backups(), home.path() / ".local/share/Mulvo/Backups/rc");
    // The pwsh hook file sits under the home's .config even though XDG_CONFIG_HOME is set to an
    // absolute folder.
    EXPECT_EQ(plain.hookFile(Shell::pwsh), home.path() / ".config/mulvo/hooks/mulvo.ps1");
    EXPECT_EQ(
        plain.searchPaths(),
        (std::vector<std::string>{"/bin", "/usr/bin", "/usr/local/bin", "/home/linuxbrew/.linuxbrew/bin", "/snap/bin",
                                  (home.path() / ".cargo/bin").string(), (home.path() / ".local/bin").string(),
                                  (home.path() / ".nix-profile/bin").string()}));
    EXPECT_EQ(ShellHooks(home.path(), "/c", {{"XDG_DATA_HOME", "/d"}}).backups(), fs::path("/d/Mulvo/Backups/rc"));

    std::vector<std::string> titles;
    // Each shell's raw value must map back to that same shell, and the titles come out in the
    // order of allCases.
    for (Shell shell : Shells::allCases) {
        EXPECT_EQ(Shells::named(Shells::rawValue(shell)), shell);
        titles.emplace_back(Shells::title(shell));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"zsh", "bash", "fish", "Nushell", "PowerShell", "xonsh"}));
    EXPECT_EQ(Shells::named("sh"), std::nullopt);
}

TEST(ShellHooks, BinaryFolderBeforeName) {
    test::TempFolder root;
    const fs::path first = root.path() / "first", second = root.path() / "second";
    const auto executable = [](const fs::path& file, fs::perms perms) {
        test::writeFile(file, "#!/bin/sh\n");
        fs::permissions(file, perms);
    };
    executable(first / "pwsh-preview", fs::perms::owner_all);
    executable(second / "pwsh", fs::perms::owner_all);
    executable(first / "fish", fs::perms::owner_read);
    fs::create_directories(first / "xonsh");
    // The explicit search path replaces the default list, and the folders are tried in the given
    // order.
    const ShellHooks hooks(root.path(), "/c", {}, std::nullopt,
                           std::vector<std::string>{first.string(), second.string()});
    // pwsh-preview in the first folder wins over plain pwsh in the second, so folder order counts
    // for more than the order of names.
    EXPECT_EQ(hooks.binary(Shell::pwsh), (first / "pwsh-preview").string());
    // A folder with the shell's name is not treated as an executable.
    EXPECT_EQ(hooks.binary(Shell::xonsh), std::nullopt);
    EXPECT_TRUE(hooks.status(Shell::pwsh).isInstalled());
    EXPECT_FALSE(hooks.status(Shell::zsh).isInstalled());
    // Without any execute bit a file is no executable, for root too.
    EXPECT_EQ(hooks.binary(Shell::fish), std::nullopt);
}

// The hook counts as installed only when the script exists and every startup file has a block; any
// piece without all of them counts as partly installed.
TEST(ShellHooks, StatusFlags) {
    const std::string block = "# >>> mulvo >>>\nsource x\n# <<< mulvo <<<\n";
    const struct {
        const char* name;
        bool script;
        std::vector<std::string> withBlock; // of .bashrc and .bash_profile
        bool installed, partly;
    } cases[] = {
        {"nothing", false, {}, false, false},
        {"script only", true, {}, false, true},
        {"one block of two", true, {".bashrc"}, false, true},
        {"a block without the script", false, {".bashrc", ".bash_profile"}, false, true},
        {"all", true, {".bashrc", ".bash_profile"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder home;
        const ShellHooks hooks(home.path(), "/c", {}, std::nullopt, std::vector<std::string>{});
        if (c.script) test::writeFile(hooks.hookFile(Shell::bash), "x\n");
        // .bash_profile always exists, so rcFiles is always .bashrc plus .bash_profile, and "all"
        // needs a block in both.
        test::writeFile(home.path() / ".bash_profile", "export A=1\n");
        for (const std::string& name : c.withBlock) test::writeFile(home.path() / name, "ls\n" + block);
        const ShellHookStatus status = hooks.status(Shell::bash);
        EXPECT_EQ(status.hookInstalled, c.installed);
        EXPECT_EQ(status.partlyInstalled, c.partly);
        EXPECT_EQ(status.rcFiles, hooks.rcFiles(Shell::bash));
    }
    test::TempFolder home;
    const ShellHooks hooks(home.path(), "/c");
    // A folder in place of .zshrc cannot be read, and that counts as having no block rather than
    // as an error.
    fs::create_directories(home.path() / ".zshrc"); // unreadable: counts as without a block
    test::writeFile(home.path() / ".zsh_history", "x\n");
    const std::vector<ShellHookStatus> all = hooks.status();
    // status() with no argument gives one entry per shell, in the order of allCases, zsh first and
    // xonsh last.
    ASSERT_EQ(all.size(), 6U);
    EXPECT_EQ(all[0].shell, Shell::zsh);
    EXPECT_FALSE(all[0].partlyInstalled);
    EXPECT_EQ(all[0].historyFiles, std::vector<fs::path>{home.path() / ".zsh_history"});
    EXPECT_EQ(all[5].shell, Shell::xonsh);
}

TEST(ShellHooks, BlockRange) {
    const std::string begin = "# >>> mulvo >>>", end = "# <<< mulvo <<<";
    const struct {
        const char* name;
        std::string text;
        std::optional<TextRange> expected;
    } cases[] = {
        {"begin marker after text on its line", "x " + begin + "\n" + end + "\n", std::nullopt},
        {"block after a first line", "x\n" + begin + "\n" + end, TextRange{2, 2 + 31}},
        {"a later begin at a line start counts", "x " + begin + "\n" + begin + "\n" + end, TextRange{18, 18 + 31}},
        {"begin without end", begin + "\nsource x\n", std::nullopt},
        {"one line feed taken, not two", begin + "\n" + end + "\n\nls\n", TextRange{0, 32}},
        {"end marker need not start a line", begin + "\nx " + end + "y", TextRange{0, 33}},
        {"end before begin is not the end", end + "\n" + begin + "\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellHooks::blockRange(c.text), c.expected) << c.name;
}

// Gives the description of a ShellHookError, or "(no error)" when the action returns; any other
// exception is passed on to the test.
std::string hookErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ShellHookError& error) {
        return error.description();
    }
    return "(no error)";
}

TEST(ShellHooks, ReadText) {
    test::TempFolder folder;
    const fs::path file = folder.path() / "rc", link = folder.path() / "link", missing = folder.path() / "none";
    test::writeFile(file, "héllo\n");
    fs::create_symlink(file, link);
    // The symlink is followed and the text comes back as it was written.
    EXPECT_EQ(ShellHooks::readText(link), "héllo\n");
    EXPECT_EQ(hookErrorOf([&] { ShellHooks::readText(missing); }),
              "Couldn't read " + missing.string() + ": No such file or directory");
    test::writeFile(file, "\xff\xfe");
    // Bytes that are not valid UTF-8 are refused, with the name of the path given in the error.
    EXPECT_EQ(hookErrorOf([&] { ShellHooks::readText(link); }), "Couldn't read " + link.string() + ": not UTF-8 text");
}

TEST(ShellHooks, WriteDataThroughLinkKeepsModeAndLink) {
    test::TempFolder folder;
    const fs::path target = folder.path() / "dotfiles/bashrc", link = folder.path() / ".bashrc";
    test::writeFile(target, "old\n");
    fs::permissions(target, fs::perms(0600));
    fs::create_symlink(target, link);
    // The write goes to the link's target, and the link stays a link.
    ShellHooks::writeText("new\n", link, 0644);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::fileBytes(target), "new\n");
    // The target's existing mode 0600 is kept over the requested 0644; the requested mode only
    // applies to new files.
    EXPECT_EQ(test::modeOf(target), 0600U);
    EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{"bashrc"});

    const fs::path fresh = folder.path() / "new/deeper/config.nu";
    // Missing parent folders are created, and the new file gets the requested mode.
    ShellHooks::writeData("made\n", fresh, 0640);
    EXPECT_EQ(test::fileBytes(fresh), "made\n");
    EXPECT_EQ(test::modeOf(fresh), 0640U);
}

TEST(ShellHooks, WriteDataHoldsTheDataPrivateUntilTheRename) {
    test::TempFolder folder;
    const fs::path target = folder.path() / "history";
    test::writeFile(target, "old\n");
    fs::permissions(target, fs::perms(0644));
    fs::path seen;
    // The callback runs after the temporary file holds the data and before it is renamed over the
    // target.
    ShellHooks::writeData("secret history\n", target, 0600, [&](const fs::path& temporary) {
        seen = temporary;
        EXPECT_EQ(test::modeOf(temporary) & 0077U, 0U) << "readable by others while it holds the data";
        EXPECT_EQ(test::fileBytes(temporary), "secret history\n");
        EXPECT_EQ(test::fileBytes(target), "old\n");
    });
    const std::string name = seen.filename().string();
    EXPECT_TRUE(name.starts_with(".history.mulvo-")) << name;
    EXPECT_EQ(name.size(), std::string(".history.mulvo-").size() + 8);
    // The temporary name is the target's name with a leading dot, then ".mulvo-", then 8 uppercase
    // hex digits; 15 is the length of ".history.mulvo-".
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 15), std::string::npos) << name;
    // After the rename the target keeps its earlier mode 0644, not the 0600 it was written with.
    EXPECT_EQ(test::modeOf(target), 0644U);
    EXPECT_EQ(test::fileBytes(target), "secret history\n");
}

TEST(ShellHooks, FailedWriteLeavesTargetAndNoTemporaryFile) {
    test::TempFolder folder;
    const fs::path target = folder.path() / "rc";
    test::writeFile(target / "inside", "kept\n"); // a folder where the file should be
    // A folder where the file should be makes the write fail; its contents stay and no temporary
    // file is left in the parent.
    EXPECT_EQ(hookErrorOf([&] { ShellHooks::writeData("new\n", target, 0600); }),
              "Couldn't write " + target.string() + ": Is a directory");
    EXPECT_EQ(test::fileBytes(target / "inside"), "kept\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"rc"});

    const fs::path under = folder.path() / "plain";
    test::writeFile(under, "x\n");
    // A regular file where a parent folder should be gives "Not a directory".
    EXPECT_EQ(hookErrorOf([&] { ShellHooks::writeData("new\n", under / "x", 0600); }),
              "Couldn't write " + (under / "x").string() + ": Not a directory");
}

TEST(ShellHooks, StampAndBackUp) {
    // Setting the zone to UTC and calling tzset keeps the stamp from depending on the machine's
    // time zone.
    test::ScopedEnv zone("TZ", "UTC");
    ::tzset();
    const auto when = std::chrono::system_clock::from_time_t(1797189852); // 2026-12-13 19:24:12 UTC
    // The stamp uses hyphens where a time would have colons, so it can go in a file name.
    EXPECT_EQ(ShellHooks::stamp(when), "2026-12-13T19-24-12");

    test::TempFolder home;
    const fs::path backups = home.path() / "data/Backups/Shell";
    const ShellHooks hooks(home.path(), "/c", {}, backups);
    test::writeFile(home.path() / "dotfiles/bashrc", "mine\n");
    fs::create_symlink(home.path() / "dotfiles/bashrc", home.path() / ".bashrc");
    const fs::path first = hooks.backUp(home.path() / ".bashrc", when);
    const fs::path second = hooks.backUp(home.path() / ".bashrc", when);
    EXPECT_EQ(first, backups / ".bashrc.2026-12-13T19-24-12");
    // A second backup at the same instant gets "-2" added instead of overwriting the first.
    EXPECT_EQ(second, backups / ".bashrc.2026-12-13T19-24-12-2");
    // Backing up a symlink copies the target's contents, not the link.
    EXPECT_FALSE(fs::is_symlink(first));
    EXPECT_EQ(test::fileBytes(second), "mine\n");
    // The backups folder and the data folder created above it both get mode 0700.
    EXPECT_EQ(test::modeOf(backups), 0700U);
    EXPECT_EQ(test::modeOf(home.path() / "data"), 0700U);

    // A missing source fails with an error that names the backup path it was writing.
    EXPECT_EQ(hookErrorOf([&] { hooks.backUp(home.path() / "gone", when); }),
              "Couldn't write " + (backups / "gone.2026-12-13T19-24-12").string() + ": No such file or directory");
}

} // namespace
} // namespace mulvo
