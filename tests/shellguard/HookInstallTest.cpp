/*
 * Tests that ShellHooks installs a hook block into a shell's startup files in a temporary home and
 * removes it again without a trace. `make` plants startup files from HomeItem entries, and
 * `snapshot` records how each path looks before and after. Expected texts are written with @C, @J
 * and @B tokens, which `expand` turns into the blocks that `rcBlock` builds. `copies` counts the
 * entries in the backups folder to check how many copies each change made. `failureOf` turns a
 * thrown ShellHookError into its description so that refusals can be compared as strings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shellguard/ShellHooks.h"
#include "shellguard/WholeFile.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// One file to plant. When `linkTo` is set, the contents and mode go to the link's target, so
// `mode` is the target's mode.
struct HomeItem {
    std::string path; // under the home
    std::string contents;
    mode_t mode = 0644;
    std::string linkTo = {}; // when set, `path` is a link to this file (under the home)
};

// A path's state. A default-constructed Snapshot means absent. The defaulted == compares all four
// fields, so a round trip must also restore link state and permission bits.
struct Snapshot {
    bool present = false;
    bool link = false;
    std::string bytes;
    mode_t mode = 0;
    bool operator==(const Snapshot&) const = default;
};

// gtest finds this through argument-dependent lookup and uses it to print Snapshots in failure
// messages, with the mode in octal.
void PrintTo(const Snapshot& s, std::ostream* out) {
    *out << (s.present ? "" : "absent ") << (s.link ? "link " : "") << std::oct << s.mode << " \"" << s.bytes << '"';
}

// lstat comes first, so that a link is seen as a link; stat then follows it for the target's mode.
// Masking with 07777 keeps the permission and special bits and drops the file type.
Snapshot snapshot(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) return {};
    const bool link = S_ISLNK(info.st_mode);
    // A dangling link is present and a link, but has no bytes and mode 0.
    if (link && ::stat(file.c_str(), &info) != 0) return {true, true, {}, 0};
    return {true, link, test::fileBytes(file), static_cast<mode_t>(info.st_mode & 07777)};
}

// The description of the ShellHookError that the change throws, or "(went through)".
std::string failureOf(const std::function<void()>& change) {
    try {
        change();
    } catch (const ShellHookError& error) {
        return error.description();
    }
    return "(went through)";
}

// Returns 0 when stat fails. An unchanged inode shows that a file was left in place rather than
// written anew.
ino_t inode(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

class HookInstall : public testing::Test {
protected:
    // Parent folders are created first. For a link, the recursive call with an empty `linkTo`
    // writes the target first, so the symlink points at an existing file by its absolute path
    // under the home.
    void make(const HomeItem& item) const {
        const fs::path file = home / item.path;
        fs::create_directories(file.parent_path());
        if (!item.linkTo.empty()) {
            make({item.linkTo, item.contents, item.mode});
            fs::create_symlink(home / item.linkTo, file);
            return;
        }
        // The temporary stream is flushed and closed at the end of this statement, before the
        // permissions are set.
        std::ofstream(file, std::ios::binary) << item.contents;
        fs::permissions(file, static_cast<fs::perms>(item.mode));
    }

    // The error_code form of the iterator makes a missing backups folder count as 0 instead of
    // throwing.
    std::size_t copies() const {
        std::error_code error;
        std::size_t count = 0;
        for (fs::directory_iterator it(backups, error), end; !error && it != end; it.increment(error)) ++count;
        return count;
    }

    // "@C", "@J" and "@B" stand for the block with the created flag, the
    // joined flag and neither.
    std::string expand(Shell shell, std::string text) const {
        // Each token is replaced everywhere in the text before the next token is looked for.
        const std::pair<std::string, std::string> blocks[] = {
            {"@C", hooks.rcBlock(shell, {}, true, false)},
            {"@J", hooks.rcBlock(shell, {}, false, true)},
            {"@B", hooks.rcBlock(shell, {}, false, false)},
        };
        for (const auto& [token, block] : blocks)
            for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token))
                text.replace(at, token.size(), block);
        return text;
    }

    // `temp` is declared before `home`, `backups` and `hooks`, so it is constructed before they
    // read `temp.path()`. The home itself is only created by `make` or by install.
    test::TempFolder temp;
    fs::path home = temp.path() / "home";
    fs::path backups = temp.path() / "backups";
    ShellHooks hooks{home, "/opt/mulvo/bin/mulvo-check", {}, backups, std::vector<std::string>{}};
};

// One round-trip case. `copiesByInstall` is the number of backup copies that install alone must
// make: one per startup file that already existed and was changed.
struct RoundTrip {
    const char* name;
    Shell shell;
    std::vector<HomeItem> before;
    std::vector<std::pair<std::string, std::string>> installed; // startup file, its text after install
    std::size_t copiesByInstall;
};

// Install, then remove: every startup file, its mode and any link come back
// exactly as they were, and each file that existed was copied before each change.
TEST_F(HookInstall, RemoveGivesEveryFileBackByteForByte) {
    // Examples: text without a final line feed gets a line feed and then the joined block (@J).
    // Text ending in a line feed gets the plain block (@B). A missing file is created holding the
    // created block (@C). In the bash case the block goes into the link's target, and install
    // copies both .bashrc and .profile, hence 2.
    const RoundTrip cases[] = {
        {"missing .zshrc", Shell::zsh, {}, {{".zshrc", "@C"}}, 0},
        {"no final line feed", Shell::zsh, {{".zshrc", "export A=1", 0600}}, {{".zshrc", "export A=1\n@J"}}, 1},
        {"final line feed", Shell::zsh, {{".zshrc", "export A=1\n"}}, {{".zshrc", "export A=1\n@B"}}, 1},
        {"empty file", Shell::zsh, {{".zshrc", ""}}, {{".zshrc", "@B"}}, 1},
        {"bash: .bashrc a link, .profile the login file",
         Shell::bash,
         {{".bashrc", "alias l=ls\n", 0640, "dotfiles/bashrc"}, {".profile", "umask 022"}},
         {{"dotfiles/bashrc", "alias l=ls\n@B"}, {".profile", "umask 022\n@J"}},
         2},
        {"bash without startup files", Shell::bash, {}, {{".bashrc", "@C"}, {".bash_profile", "@C"}}, 0},
        {"fish: conf.d made", Shell::fish, {}, {{".config/fish/conf.d/mulvo.fish", "@C"}}, 0},
        {"xonsh", Shell::xonsh, {{".xonshrc", "$PROMPT = '> '\n"}}, {{".xonshrc", "$PROMPT = '> '\n@B"}}, 1},
        {"Nushell", Shell::nushell, {}, {{".config/nushell/config.nu", "@C"}}, 0},
        {"PowerShell", Shell::pwsh, {}, {{".config/powershell/Microsoft.PowerShell_profile.ps1", "@C"}}, 0},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by every case of this test, so home and backups are cleared by
        // hand.
        fs::remove_all(home);
        fs::remove_all(backups);
        for (const HomeItem& item : c.before) make(item);
        // Paths that install creates are included too, so that after removal their earlier
        // snapshot (absent) is checked as well.
        std::vector<fs::path> touched;
        touched.reserve(c.before.size() + c.installed.size());
        for (const HomeItem& item : c.before) touched.push_back(home / item.path);
        for (const auto& [file, text] : c.installed) touched.push_back(home / file);
        std::vector<Snapshot> was;
        was.reserve(touched.size());
        for (const fs::path& file : touched) was.push_back(snapshot(file));

        hooks.install(c.shell);
        for (const auto& installed : c.installed) {
            const std::string& file = installed.first;
            const Snapshot now = snapshot(home / file);
            EXPECT_EQ(now.bytes, expand(c.shell, installed.second)) << file;
            // A file planted before, matched by its path or its link target, must keep its mode.
            // For example, a .zshrc planted at 0600 stays 0600. A file that install creates is
            // expected at 0644.
            const auto kept = std::find_if(c.before.begin(), c.before.end(), [&](const HomeItem& item) {
                return item.path == file || item.linkTo == file;
            });
            EXPECT_EQ(now.mode, kept == c.before.end() ? 0644 : kept->mode) << file;
        }
        // Install must write through a link and leave it a link, not replace it with a plain file.
        for (const HomeItem& item : c.before)
            EXPECT_EQ(snapshot(home / item.path).link, !item.linkTo.empty()) << item.path;
        EXPECT_EQ(test::fileBytes(hooks.hookFile(c.shell)), hooks.snippet(c.shell));
        EXPECT_TRUE(hooks.status(c.shell).hookInstalled);
        EXPECT_EQ(copies(), c.copiesByInstall);

        hooks.remove(c.shell);
        // Every touched path, absent ones included, must match its snapshot from before install.
        for (std::size_t k = 0; k < touched.size(); ++k) EXPECT_EQ(snapshot(touched[k]), was[k]) << touched[k];
        EXPECT_FALSE(fs::exists(hooks.hooksFolder()));
        // The hooks folder lies under .config, which install creates; removal takes away the hooks
        // folder but leaves its parents.
        EXPECT_TRUE(fs::exists(home / ".config")) << "the parents of the hooks folder stay";
        const ShellHookStatus status = hooks.status(c.shell);
        EXPECT_FALSE(status.hookInstalled || status.partlyInstalled);
        // Removal makes one more copy per installed file, even for a file that install created.
        // Example: "missing .zshrc" gives 0 + 1 = 1, and "no final line feed" gives 1 + 1 = 2.
        EXPECT_EQ(copies(), c.copiesByInstall + c.installed.size());
    }
}

// The unchanged inodes show that the second install rewrote neither the startup file nor the
// script, and no new copy was made.
TEST_F(HookInstall, InstallingAgainChangesNothing) {
    make({".zshrc", "export A=1\n"});
    hooks.install(Shell::zsh);
    const ino_t rc = inode(home / ".zshrc");
    const ino_t script = inode(hooks.hookFile(Shell::zsh));
    hooks.install(Shell::zsh);
    EXPECT_EQ(inode(home / ".zshrc"), rc);
    EXPECT_EQ(inode(hooks.hookFile(Shell::zsh)), script);
    EXPECT_EQ(copies(), 1U);

    // A checker that moved changes the script only: the block names the script.
    const ShellHooks moved(home, "/usr/lib/mulvo/mulvo-check", {}, backups, std::vector<std::string>{});
    moved.install(Shell::zsh);
    EXPECT_EQ(inode(home / ".zshrc"), rc);
    EXPECT_EQ(test::fileBytes(moved.hookFile(Shell::zsh)), moved.snippet(Shell::zsh));
    EXPECT_EQ(copies(), 1U);
}

// A start line without its end line makes both install and remove fail. A lone end line makes only
// install fail, and remove goes through. In every case the file stays as it was and nothing is
// copied.
TEST_F(HookInstall, BrokenBlocksAreLeftToTheUser) {
    const std::string begun = "a\n" + std::string(ShellHooks::beginMarker) + "\nsource x\n";
    const std::string ended = "a\n" + std::string(ShellHooks::endMarker) + "\n";
    const std::string rc = (home / ".zshrc").string();
    struct Case {
        std::string text;
        std::string message;
        bool removeFails;
    };
    for (const Case& c :
         {Case{begun, rc + " has a Mulvo start line without its end line. Fix it by hand, then try again.", true},
          Case{ended, rc + " has a Mulvo end line without its start line. Delete that line by hand, then try again.",
               false}}) {
        SCOPED_TRACE(c.text);
        // The ofstream in `make` truncates, so each case starts from its own text.
        make({".zshrc", c.text});
        EXPECT_EQ(failureOf([&] { hooks.install(Shell::zsh); }), c.message);
        EXPECT_EQ(test::fileBytes(home / ".zshrc"), c.text);
        EXPECT_FALSE(fs::exists(hooks.hooksFolder())) << "nothing is written before the startup file is checked";
        EXPECT_EQ(failureOf([&] { hooks.remove(Shell::zsh); }), c.removeFails ? c.message : "(went through)");
        EXPECT_EQ(test::fileBytes(home / ".zshrc"), c.text);
        EXPECT_EQ(copies(), 0U);
    }
}

// A startup file that is a pipe, an endless device or far too large is
// refused at once: the status says no block, and install and remove write nothing.
TEST_F(HookInstall, StartupFilesThatCannotBeReadWholeAreRefused) {
    // Each case plants a different kind of unreadable .bashrc: a pipe, a link to an endless
    // device, or a regular file one byte past the cap.
    const fs::path rc = home / ".bashrc";
    const struct {
        const char* name;
        std::function<void()> plant;
        std::string reason;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(rc.c_str(), 0600), 0); }, "isn't a regular file"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", rc); }, "isn't a regular file"},
        {"above the cap",
         [&] {
             // resize_file pads the file with zero bytes up to `textCap + 1`, one byte above the
             // cap.
             std::ofstream(rc, std::ios::binary) << "# x\n";
             fs::resize_file(rc, WholeFile::textCap + 1);
         },
         "is larger than 4 MB, more than Mulvo reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plant functions create no folders, so the home is recreated for each case.
        fs::remove_all(home);
        fs::create_directories(home);
        c.plant();
        const ShellHookStatus status = hooks.status(Shell::bash);
        EXPECT_FALSE(status.hookInstalled || status.partlyInstalled);
        // The reported path is .bashrc itself, even when it is a link.
        const std::string message = ShellHookError::unreadable(rc, c.reason).description();
        EXPECT_EQ(failureOf([&] { hooks.install(Shell::bash); }), message);
        EXPECT_FALSE(fs::exists(hooks.hooksFolder()));
        EXPECT_EQ(failureOf([&] { hooks.remove(Shell::bash); }), message);
        EXPECT_EQ(copies(), 0U);
    }
}

// Install creates .zshrc holding only the block. Removal takes the block out and leaves the line
// appended after it.
TEST_F(HookInstall, RemoveKeepsWhatTheUserAdded) {
    hooks.install(Shell::zsh);
    std::ofstream(home / ".zshrc", std::ios::app) << "alias g=git\n";
    hooks.remove(Shell::zsh);
    EXPECT_EQ(test::fileBytes(home / ".zshrc"), "alias g=git\n");
}

// Removal without an install leaves .zshrc unchanged and uncopied, and deletes an empty hooks
// folder.
TEST_F(HookInstall, RemoveWhenNeverInstalled) {
    make({".zshrc", "export A=1\n"});
    fs::create_directories(hooks.hooksFolder());
    hooks.remove(Shell::zsh);
    EXPECT_EQ(test::fileBytes(home / ".zshrc"), "export A=1\n");
    EXPECT_EQ(copies(), 0U);
    EXPECT_FALSE(fs::exists(hooks.hooksFolder())) << "an empty hooks folder goes";

    // A hooks folder that holds another shell's script is kept, along with that script.
    make({".config/mulvo/hooks/mulvo.fish", "# another shell's hook\n"});
    hooks.remove(Shell::zsh);
    EXPECT_TRUE(fs::exists(hooks.hookFile(Shell::fish)));
}

// The first failure stops the change; what was changed before stays changed.
TEST_F(HookInstall, StopsAtTheFirstFailure) {
    {
        // A file in place of the hooks folder makes writing the script fail, and .zshrc is not
        // created afterwards. The file is then removed so the later cases can install.
        SCOPED_TRACE("a file where the hooks folder should be");
        make({".config/mulvo/hooks", "not a folder"});
        EXPECT_EQ(failureOf([&] { hooks.install(Shell::zsh); }),
                  ShellHookError::unwritable(hooks.hookFile(Shell::zsh), "Not a directory").description());
        EXPECT_FALSE(fs::exists(home / ".zshrc"));
        fs::remove(home / ".config/mulvo/hooks");
    }
    {
        SCOPED_TRACE("a login file that is not UTF-8");
        // The login file holds a byte that install reports as not UTF-8 text. It is read before
        // .bashrc or the script is written.
        make({".bash_profile", "export A=\xff\n"});
        EXPECT_EQ(failureOf([&] { hooks.install(Shell::bash); }),
                  "Couldn't read " + (home / ".bash_profile").string() + ": not UTF-8 text");
        EXPECT_FALSE(fs::exists(home / ".bashrc")) << "checked before anything is written";
        EXPECT_FALSE(fs::exists(hooks.hookFile(Shell::bash)));
        EXPECT_EQ(test::fileBytes(home / ".bash_profile"), "export A=\xff\n");
    }
    {
        SCOPED_TRACE("a file where the backups folder should be");
        make({".xonshrc", "$PROMPT = '> '\n"});
        // A regular file at the backups path makes the copy fail before .xonshrc is changed.
        fs::create_directories(backups.parent_path());
        std::ofstream(backups) << "not a folder";
        EXPECT_EQ(failureOf([&] { hooks.install(Shell::xonsh); }),
                  "Couldn't write " + backups.string() + ": Not a directory");
        EXPECT_EQ(test::fileBytes(home / ".xonshrc"), "$PROMPT = '> '\n");
    }
}

TEST_F(HookInstall, BlocksLoadTheScriptOfTheirShell) {
    // Every shell's script lives in the same folder, named by its extension; the zsh script gives
    // that folder.
    const std::string h = hooks.hookFile(Shell::zsh).parent_path().string();
    const std::pair<Shell, std::string> loads[] = {
        {Shell::zsh, "[[ -f '" + h + "/mulvo.zsh' ]] && source '" + h + "/mulvo.zsh'\n"},
        {Shell::bash,
         "if [ -n \"$BASH_VERSION\" ] && [ -f '" + h + "/mulvo.bash' ]; then . '" + h + "/mulvo.bash'; fi\n"},
        {Shell::fish, "test -f '" + h + "/mulvo.fish'; and source '" + h + "/mulvo.fish'\n"},
        {Shell::nushell, "const mulvo_hook = if (r#'" + h + "/mulvo.nu'# | path exists) { r#'" + h +
                             "/mulvo.nu'# } else { null }\nsource $mulvo_hook\n"},
        {Shell::pwsh, "if (Test-Path -LiteralPath '" + h + "/mulvo.ps1') { . '" + h + "/mulvo.ps1' }\n"},
        {Shell::xonsh, "import os.path as _mulvo_path\nif _mulvo_path.isfile('" + h + "/mulvo.xsh'):\n    source @('" +
                           h + "/mulvo.xsh')\ndel _mulvo_path\n"},
    };
    const std::string head = "# >>> mulvo >>>\n"
                             "# Mulvo keeps commands with secrets out of history. Remove it from the Mulvo app.\n";
    for (const auto& [shell, load] : loads) {
        SCOPED_TRACE(Shells::title(shell));
        EXPECT_EQ(hooks.rcBlock(shell, {}, false, false), head + load + "# <<< mulvo <<<\n");
        // With both flags set, the "created" line comes before the "line break" line, both between
        // the head and the load line.
        std::string flagged = head;
        flagged += "# mulvo: created this file\n# mulvo: added the line break above\n";
        flagged += load;
        flagged += "# <<< mulvo <<<\n";
        EXPECT_EQ(hooks.rcBlock(shell, {}, true, true), flagged);
    }
}

} // namespace
} // namespace mulvo
