#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shellguard/ShellHooks.h"
#include "support/ShellSession.h"
#include "support/TempFolder.h"
#include "support/Paths.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// A folder name that breaks any quoting that is not exact in one of the shells.
const std::string hostileName = "it's \"q\" '#1 $HOME \\' \xe2\x80\x99x";

// A made-up key, new for each run, so that no file can hold it by chance.
std::string runKey() {
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string key = "ghp_";
    for (int k = 0; k < 36; ++k) key += letters[pick(random)];
    return key;
}

struct HookShell {
    const char* name;
    Shell shell;
    std::string program;
    // The startup files: what the shell needs to show the prompt and keep a
    // history; the first one also loads the hook in the tests of the script.
    test::Files files;
    std::string load; // HOOK: the script's path
};

void PrintTo(const HookShell& shell, std::ostream* out) { *out << shell.name; }

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

const char* const nuPrompt = "$env.config.show_banner = false\n"
                             "$env.PROMPT_COMMAND = {|| \"READY\" }\n"
                             "$env.PROMPT_COMMAND_RIGHT = {|| \"\" }\n"
                             "$env.PROMPT_INDICATOR = {|| \"> \" }\n";

std::vector<HookShell> hookShells() {
    return {
        {"zsh",
         Shell::zsh,
         "/usr/bin/zsh",
         {{".zshrc", "HISTFILE=~/.zsh_history\nHISTSIZE=100\nSAVEHIST=100\nPS1='READY> '\n"}},
         "source HOOK"},
        {"bash", Shell::bash, "/bin/bash", {{".bashrc", "PS1='READY> '\n"}}, ". HOOK"},
        // With a private runtime folder the hook reads history through a
        // scratch file there, unlinked at once, which must keep nothing.
        {"bash runtime folder",
         Shell::bash,
         "/bin/bash",
         {{".bashrc", "PS1='READY> '\nmkdir -m 700 -p ~/run && export XDG_RUNTIME_DIR=~/run\n"}},
         ". HOOK"},
        {"fish",
         Shell::fish,
         "/usr/bin/fish",
         {{".config/fish/config.fish", "set -g fish_greeting ''\nfunction fish_prompt; echo -n 'READY> '; end\n"},
          {".local/share/fish/generated_completions/.keep", ""}},
         "source HOOK"},
        {"xonsh json", Shell::xonsh, "/usr/bin/xonsh", test::xonshFiles("json"), "source HOOK"},
        {"xonsh sqlite", Shell::xonsh, "/usr/bin/xonsh", test::xonshFiles("sqlite"), "source HOOK"},
        {"Nushell plain text",
         Shell::nushell,
         MULVO_NU,
         {{".config/nushell/config.nu", std::string(nuPrompt) + "$env.config.history.file_format = \"plaintext\"\n"},
          {".config/nushell/env.nu", ""}},
         "source HOOK"},
        {"Nushell sqlite",
         Shell::nushell,
         MULVO_NU,
         {{".config/nushell/config.nu", std::string(nuPrompt) + "$env.config.history.file_format = \"sqlite\"\n"},
          {".config/nushell/env.nu", ""}},
         "source HOOK"},
    };
}

// What stands at the checker's path while the shell runs.
enum class Checker { real, standIn, missing, hanging };

struct HookCase {
    HookShell shell;
    const char* scenario;
    Checker checker;
    bool keyLast; // the key is the last command before exit
};

void PrintTo(const HookCase& c, std::ostream* out) { *out << c.shell.name << ", " << c.scenario; }

std::vector<HookCase> hookCases() {
    std::vector<HookCase> cases;
    for (const HookShell& shell : hookShells()) {
        cases.push_back({shell, "key in the middle", Checker::real, false});
        cases.push_back({shell, "key last", Checker::real, true});
        cases.push_back({shell, "stand-in checker", Checker::standIn, false});
        cases.push_back({shell, "no checker", Checker::missing, false});
        cases.push_back({shell, "checker that never answers", Checker::hanging, false});
    }
    return cases;
}

// Every byte of every file under the folder, links not followed.
std::string everything(const fs::path& folder) {
    std::string all;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file() && !item.is_symlink()) all += test::fileBytes(item.path()) + "\n";
    return all;
}

// The staged checker copied to <root>/bin/<name> and its rules beside it, as
// installed; the checker's path.
fs::path installChecker(const fs::path& root, const std::string& name = "mulvo-check") {
    const fs::path stage = mulvo::test::stagePath();
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/mulvo");
    fs::copy_file(stage / "share/mulvo/rules.json", root / "share/mulvo/rules.json");
    fs::copy_file(stage / "bin/mulvo-check", root / "bin" / name);
    return root / "bin" / name;
}

// A home under `folder` whose .bashrc runs `before`, sources the bash hook
// (calling the installed checker) and then `after`, with `files` beside them;
// the home.
fs::path bashHome(const fs::path& folder, const std::string& after, test::Files files = {},
                  const std::string& before = "") {
    const fs::path home = folder / "home";
    const ShellHooks hooks(home, installChecker(folder).string());
    files.insert(files.begin(), {{"hook.bash", hooks.snippet(Shell::bash)},
                                 {".bashrc", "PS1='READY> '\n" + before + ". ~/hook.bash\n" + after}});
    test::writeFiles(home, files);
    return home;
}

class RealHooks : public testing::TestWithParam<HookCase> {
protected:
    // The staged checker and its rules, copied under the hostile folder.
    fs::path installChecker(const std::string& name) const { return mulvo::installChecker(hostile, name); }

    test::TempFolder folder;
    fs::path home = folder.path() / "home";
    fs::path hostile = folder.path() / hostileName;
    fs::path check = hostile / "bin/mulvo-check";
};

// Types commands into the real shell with the hook loaded, then reads what
// the shell kept: every plain command, and the key nowhere under the home.
TEST_P(RealHooks, KeepKeysOutOfHistory) {
    const HookCase& c = GetParam();
    ASSERT_TRUE(test::installed(c.shell.program));
    const ShellHooks hooks(home, check.string());
    const fs::path script = home / ("hook." + std::string(Shells::hookExtension(c.shell.shell)));
    test::writeFiles(home, {{script.filename().string(), hooks.snippet(c.shell.shell)}});
    test::Files files = c.shell.files;
    files.front().second += replaced(c.shell.load, "HOOK", script.string()) + "\n";
    test::writeFiles(home, files);
    fs::create_directories(hostile / "bin");

    const fs::path log = check.string() + ".log";
    std::vector<std::vector<std::string>> commands;
    const std::string key = runKey();
    if (c.checker == Checker::standIn) {
        // Logs its argument count and the lengths of the line it was handed and
        // of its input, then asks the real checker. Like the checker, it reads
        // no input when told the line is in its environment: Nushell leaves it
        // the terminal.
        installChecker("mulvo-check.real");
        test::writeFiles(hostile / "bin",
                         {{"mulvo-check", "#!/bin/sh\n"
                                          "if [ \"$MULVO_INPUT\" = env ]; then : >\"$0.in\"\n"
                                          "else cat >\"$0.in\"; fi\n"
                                          "echo \"$# ${#MULVO_LINE} $(wc -c <\"$0.in\")\" >>\"$0.log\"\n"
                                          "exec \"$0.real\" <\"$0.in\"\n"}});
        fs::permissions(check, fs::perms::owner_all);
        commands = {{"echo 123456"}, {"echo 1234567"}};
    } else if (c.checker == Checker::hanging) {
        // The real checker, kept waiting for input that never ends: a pipe it
        // holds open itself.
        installChecker("mulvo-check.real");
        ASSERT_EQ(::mkfifo((check.string() + ".fifo").c_str(), 0600), 0);
        test::writeFiles(hostile / "bin", {{"mulvo-check", "#!/bin/sh\n"
                                                           "export MULVO_INPUT=stdin\n"
                                                           "exec \"$0.real\" 0<>\"$0.fifo\"\n"}});
        fs::permissions(check, fs::perms::owner_all);
        commands = {{"echo plain command one"}};
    } else {
        if (c.checker == Checker::real) installChecker("mulvo-check");
        commands = {{"echo plain command one"}, {"echo GITHUB_TOKEN=" + key}, {"echo plain command two"}};
        if (c.keyLast) std::swap(commands[1], commands[2]);
    }
    std::vector<std::string> typed;
    ASSERT_TRUE(test::typeInto(home, {c.shell.program, "-i"}, commands, typed));

    // The scratch file in a runtime folder is unlinked as soon as it is open:
    // nothing is left there.
    if (fs::exists(home / "run")) {
        EXPECT_TRUE(fs::is_empty(home / "run"));
    }
    std::string history;
    for (const fs::path& file : hooks.historyFiles(c.shell.shell))
        history += fs::is_directory(file) ? everything(file) : test::fileBytes(file);
    if (c.checker == Checker::standIn) {
        // fish writes to a pipe from a builtin, without a fork; the others hand
        // the line over in the environment.
        EXPECT_EQ(test::fileBytes(log), c.shell.shell == Shell::fish ? "0 0 12\n" : "0 12 0\n")
            << "every call without arguments, the line in one place, only the longer command";
        EXPECT_NE(history.find("echo 1234567"), std::string::npos) << history;
        return;
    }
    // The prompt came back once the checker ended itself, and the command ran and was kept.
    if (c.checker == Checker::hanging) {
        EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
        return;
    }
    EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
    EXPECT_NE(history.find("echo plain command two"), std::string::npos) << history;
    if (c.checker == Checker::missing)
        EXPECT_NE(history.find(key), std::string::npos) << "without a checker every command is kept";
    else
        EXPECT_EQ(everything(home).find(key), std::string::npos) << history;
}

// A line that the environment cannot carry reaches the checker through a pipe,
// judged by itself whatever MULVO_LINE the user's shell exports. Too long to
// type, each line goes straight to the hook's own check in each shell.
TEST(RealHookLongLines, ReachTheCheckerThroughAPipe) {
    struct Case {
        Shell shell;
        std::vector<std::string> command; // HOOK: the script's path; prints SECRET-FOUND on a secret
    };
    const Case cases[] = {
        {Shell::zsh,
         {"/usr/bin/zsh", "-f", "-i", "-c", "source HOOK; __mulvo_zshaddhistory \"$LINE\" || print SECRET-FOUND"}},
        {Shell::bash, {"/bin/bash", "--norc", "-i", "-c", ". HOOK; __mulvo_has_secret \"$LINE\" && echo SECRET-FOUND"}},
        {Shell::fish,
         {"/usr/bin/fish", "--no-config", "-i", "-c",
          "source HOOK; __mulvo_has_secret \"$LINE\"; and echo SECRET-FOUND"}},
        {Shell::nushell,
         {MULVO_NU, "-n", "-c",
          "source HOOK; $env.__mulvo_line = [$env.LINE]; do --env ($env.config.hooks.pre_prompt | last); "
          "if ($env.__mulvo_pending | is-not-empty) { print SECRET-FOUND }"}},
        {Shell::xonsh,
         {"/usr/bin/xonsh", "--no-rc", "-i", "-c",
          "source HOOK\nif __xonsh__.history.is_ignored({'inp': $LINE}): print('SECRET-FOUND')"}},
    };
    // The shells start with a stack limit of 1 MiB, which leaves their
    // children 256 KiB for arguments and environment; filler variables take
    // what the case leaves of it.
    constexpr std::size_t execLimit = 256 * 1024;
    struct Line {
        const char* what;
        std::string text;          // follows "echo " and the key or "plain"
        std::size_t spare;         // bytes of the exec limit the filler leaves; 0: no filler
        std::string exported = ""; // MULVO_LINE=... in the shell's environment
    };
    const std::string euros = [] {
        std::string text;
        for (int k = 0; k < 29000; ++k) text += "\xe2\x82\xac";
        return text;
    }();
    const Line lines[] = {
        {"40,000 characters beside a stale MULVO_LINE", std::string(40000, 'x'), 0, "MULVO_LINE=echo harmless"},
        {"29,000 characters of 3 bytes each, in an environment with room for one copy", euros, euros.size() / 2},
        {"20,000 bytes in an environment with room for one copy", std::string(20000, 'x'), 10000},
    };
    test::TempFolder folder;
    const fs::path home = folder.path() / "home";
    const fs::path check = installChecker(folder.path());
    const ShellHooks hooks(home, check.string());
    for (const Case& c : cases) {
        // A shell that is missing fails once, and the others still run.
        if (const testing::AssertionResult present = test::installed(c.command.front()); !present) {
            ADD_FAILURE() << present.message();
            continue;
        }
        const fs::path script = home / ("hook." + std::string(Shells::hookExtension(c.shell)));
        test::writeFiles(home, {{script.filename().string(), hooks.snippet(c.shell)}});
        std::vector<std::string> command = c.command;
        command.back() = replaced(command.back(), "HOOK", script.string());
        for (const Line& l : lines)
            for (const bool secret : {true, false}) {
                SCOPED_TRACE(command.front() + ", " + l.what + (secret ? ", a key" : ", no key"));
                const std::string line = "echo " + (secret ? "GITHUB_TOKEN=" + runKey() : "plain") + " " + l.text;
                std::vector<std::string> run = {"LINE=" + line};
                if (!l.exported.empty()) run.push_back(l.exported);
                if (l.spare != 0) {
                    std::size_t filler = execLimit - l.spare - line.size();
                    for (int k = 0; filler > 0; ++k) {
                        const std::size_t piece = std::min<std::size_t>(filler, 100000);
                        run.push_back("FILLER" + std::to_string(k) + "=" + std::string(piece, 'f'));
                        filler -= piece;
                    }
                    run.insert(run.end(), {"/bin/sh", "-c", "ulimit -s 1024 && exec \"$@\"", "sh"});
                }
                run.insert(run.end(), command.begin(), command.end());
                const test::ProgramRun result = test::runBare(home, run);
                EXPECT_EQ(result.output.find("SECRET-FOUND") != std::string::npos, secret)
                    << result.output.substr(0, 2000);
            }
    }
}

// bash checks a command before it runs, whatever the start-up files do after
// the hook's block and however the history is kept. Each shell finds a link
// planted under the name of its scratch file (the shell's own pid), to a file
// that must stay as it was.
TEST(RealBashHook, TakesTheKeyOutBeforeAnythingSavesIt) {
    const std::string key = runKey();
    struct Case {
        const char* what;
        std::string after; // start-up lines after the block
        std::vector<std::vector<std::string>> commands;
    };
    const std::vector<std::string> plainOne = {"echo plain command one"};
    const std::vector<std::string> plainTwo = {"echo plain command two"};
    const Case cases[] = {
        {"the shared-history line after the block",
         "PROMPT_COMMAND=\"history -a; history -n; $PROMPT_COMMAND\"\n",
         {plainOne, {"echo GITHUB_TOKEN=" + key}, {"# GITHUB_TOKEN=" + key}, plainTwo}},
        {"another DEBUG trap and the shared-history line after the block",
         "trap ': other' DEBUG\nPROMPT_COMMAND=\"history -a; $PROMPT_COMMAND\"\n",
         {plainOne, {"echo GITHUB_TOKEN=" + key}, plainTwo}},
        {"each line of a command its own entry",
         "shopt -u cmdhist\nPROMPT_COMMAND=\"history -a; $PROMPT_COMMAND\"\n",
         {plainOne, {"for x in 1; do", "echo GITHUB_TOKEN=" + key, "done"}, plainTwo}},
        {"duplicates and blank-led lines left out",
         "HISTCONTROL=ignoreboth:erasedups\n",
         {plainOne, {"echo GITHUB_TOKEN=" + key}, plainOne, {" echo GITHUB_TOKEN=" + key}, plainTwo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path home = bashHome(folder.path(), c.after, {{"victim", "precious\n"}});
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        std::vector<std::string> typed;
        ASSERT_TRUE(test::typeInto(home,
                                   {"XDG_RUNTIME_DIR=" + (home / "run").string(), "/bin/sh", "-c",
                                    "ln -s ~/victim \"$XDG_RUNTIME_DIR/.mulvo-bash.$$\" && exec /bin/bash -i"},
                                   c.commands, typed));
        const std::string history = test::fileBytes(home / ".bash_history");
        EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
        EXPECT_NE(history.find("echo plain command two"), std::string::npos) << history;
        EXPECT_EQ(everything(home).find(key), std::string::npos) << history;
        EXPECT_EQ(test::fileBytes(home / "victim"), "precious\n");
    }
}

// The user's own DEBUG trap runs as set beside the check, and sees $? and $_
// of the command before, wherever it was set. The check stays for the next
// line, before a `history -a` at the prompt saves it.
TEST(RealBashHook, KeepsTheUsersTrapAsSet) {
    const std::string key = runKey();
    test::TempFolder outside; // the trap logs $_, which may be the key
    const fs::path seen = outside.path() / "seen";
    const std::string trap = "trap 'echo \"[$?:$_]\" >>" + ShellHooks::sq(seen.string()) + "' DEBUG";
    struct Case {
        const char* what;
        std::string after;              // start-up lines after the block
        std::vector<std::string> first; // typed first
    };
    const Case cases[] = {
        {"a trap set after the block", trap + "\n", {}},
        {"a trap set at the prompt", "", {trap}},
        {"a trap set at the prompt, function tracing on", "set -T\n", {trap}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path home = bashHome(folder.path(), c.after + "PROMPT_COMMAND=\"history -a; $PROMPT_COMMAND\"\n");
        std::vector<std::vector<std::string>> commands = {{"echo plain command one"}};
        if (!c.first.empty()) commands.push_back(c.first);
        commands.push_back({"false --flag; echo after"});
        commands.push_back({"echo GITHUB_TOKEN=" + key});
        commands.push_back({"echo plain command two"});
        std::vector<std::string> typed;
        ASSERT_TRUE(test::typeInto(home, {"/bin/bash", "-i"}, commands, typed));
        EXPECT_NE(test::fileBytes(seen).find("[1:--flag]"), std::string::npos) << test::fileBytes(seen);
        fs::remove(seen);
        const std::string history = test::fileBytes(home / ".bash_history");
        EXPECT_NE(history.find("echo plain command two"), std::string::npos) << history;
        EXPECT_EQ(everything(home).find(key), std::string::npos) << history;
    }
}

// The hook sets and clears a HUP trap of its own around each line; one the
// user sets at the prompt is theirs from then on.
TEST(RealBashHook, KeepsAHangUpTrapSetAtThePrompt) {
    test::TempFolder outside;
    const fs::path seen = outside.path() / "seen";
    test::TempFolder folder;
    const fs::path home = bashHome(folder.path(), "");
    std::vector<std::string> typed;
    ASSERT_TRUE(test::typeInto(
        home, {"/bin/bash", "-i"},
        {{"trap 'echo user hang-up' HUP"}, {"echo plain command"}, {"trap -p HUP >" + ShellHooks::sq(seen.string())}},
        typed));
    EXPECT_NE(test::fileBytes(seen).find("echo user hang-up"), std::string::npos) << test::fileBytes(seen);
}

// How a step of a line reaches bash.
enum class Input {
    line,  // typed, then Enter
    text,  // typed
    keys,  // tmux key names, split at blanks
    paste, // pasted in bracketed-paste marks
};

struct BashStep {
    Input input;
    std::string text; // KEY: the run's key
    bool prompt;      // a prompt follows
};

struct BashRow {
    const char* what;
    std::string before; // start-up lines before the block (EDITOR: an editor that writes a key)
    std::string after;  // and after it
    std::vector<BashStep> steps;
    // The terminal closes while the last step's command runs, once it
    // printed RUNNING; a `read -r` in it ends on the Enter pressed then.
    bool hangUp = false;
};

struct BashLineCase {
    BashRow row;
    bool shared; // the shared-history lines after the block
};

void PrintTo(const BashLineCase& c, std::ostream* out) { *out << c.row.what << (c.shared ? ", shared" : ""); }

// Each way a line reaches bash's history, beside the start-up lines users
// have. The quotes in "RUN""NING" keep a typed line from showing what its
// command prints.
std::vector<BashLineCase> bashLineCases() {
    const std::string running = "echo \"RUN\"\"NING\" GITHUB_TOKEN=KEY; read -r";
    const BashStep keyLine = {Input::line, "echo GITHUB_TOKEN=KEY", true};
    const std::string bindKey =
        "bind -x '\"\\C-t\": READLINE_LINE=\"echo picked\"; READLINE_POINT=${#READLINE_LINE}'\n";
    const BashRow rows[] = {
        {"a typed line", "", "", {keyLine}},
        {"history -a before the block", "PROMPT_COMMAND='history -a'\n", "", {keyLine}},
        {"history -a after the block", "", "PROMPT_COMMAND=\"history -a; $PROMPT_COMMAND\"\n", {keyLine}},
        {"each line of a command its own entry",
         "",
         "shopt -u cmdhist\n",
         {{Input::line, "for x in 1; do", false},
          {Input::line, "echo GITHUB_TOKEN=KEY", false},
          {Input::line, "done", true}}},
        {"a DEBUG trap of the user's", "", "trap ': other' DEBUG\n", {keyLine}},
        {"hang-up during a typed line", "", "", {{Input::line, running, false}}, true},
        {"a multi-line paste",
         "",
         "",
         {{Input::paste, "echo one\necho GITHUB_TOKEN=KEY\necho three", false}, {Input::keys, "Enter", true}}},
        {"hang-up during a multi-line paste",
         "",
         "",
         {{Input::paste, "echo one\n" + running, false}, {Input::keys, "Enter", false}},
         true},
        {"a key bound with bind -x",
         "",
         bindKey,
         {{Input::keys, "C-t", false}, {Input::text, " GITHUB_TOKEN=KEY", false}, {Input::keys, "Enter", true}}},
        {"hang-up after a key bound with bind -x",
         "",
         bindKey,
         {{Input::keys, "C-t", false}, {Input::text, "; " + running, false}, {Input::keys, "Enter", false}},
         true},
        {"edit and execute", "export EDITOR\n", "", {{Input::text, "echo pre", false}, {Input::keys, "C-x C-e", true}}},
        {"fc", "export EDITOR\n", "", {{Input::line, "fc", true}}},
        {"hang-up during a subshell group", "", "", {{Input::line, "(" + running + ")", false}}, true},
        {"hang-up during a timed subshell group", "", "", {{Input::line, "time (" + running + ")", false}}, true},
        {"PROMPT_COMMAND replaced at the prompt",
         "",
         "",
         {{Input::line, R"(PROMPT_COMMAND='printf "\033]0;%s\007" "$PWD"')", true}, keyLine}},
        {"the start-up file read again",
         "PROMPT_COMMAND='true'\n",
         "",
         {{Input::line, "source ~/.bashrc", true}, keyLine}},
        {"PS0 saving the history", "", "PS0='$(history -a)'\n", {keyLine}},
    };
    std::vector<BashLineCase> cases;
    for (const BashRow& row : rows)
        for (const bool shared : {false, true}) cases.push_back({row, shared});
    return cases;
}

std::string bashLineName(const testing::TestParamInfo<BashLineCase>& test) {
    std::string name = std::string(test.param.row.what) + (test.param.shared ? "_shared" : "");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class RealBashLines : public testing::TestWithParam<BashLineCase> {};

// Whichever way a line comes, a key in it is out of the history before
// anything saves it: a `history -a` at the prompt or in PS0, the save at exit
// or when the terminal closes.
TEST_P(RealBashLines, KeepTheKeyOut) {
    const BashLineCase& c = GetParam();
    const std::string key = runKey();
    test::TempFolder folder;
    // The editor, outside the home, writes the edited line.
    const fs::path editor = folder.path() / "editor";
    test::writeFiles(folder.path(),
                     {{"editor", "#!/bin/sh\nprintf '%s\\n' 'echo fc-edited GITHUB_TOKEN=" + key + "' >\"$1\"\n"}});
    fs::permissions(editor, fs::perms::owner_all);
    const std::string shared = "shopt -s histappend\nPROMPT_COMMAND=\"history -a; history -n${PROMPT_COMMAND:+; "
                               "$PROMPT_COMMAND}\"\n";
    const fs::path home = bashHome(folder.path(), c.row.after + (c.shared ? shared : ""), {},
                                   replaced(c.row.before, "EDITOR", "EDITOR=" + ShellHooks::sq(editor.string())));

    test::TmuxSession session(home, {}, {"/bin/bash", "-i"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitForText(test::shellPrompt)) << session.screen();
    std::size_t prompts = 1;
    const auto step = [&](const BashStep& s) {
        const std::string text = replaced(s.text, "KEY", key);
        switch (s.input) {
        case Input::line: session.type(text); break;
        case Input::text: session.type(text, false); break;
        case Input::keys: {
            std::vector<std::string> names;
            std::istringstream words(text);
            for (std::string name; words >> name;) names.push_back(name);
            session.keys(names);
            break;
        }
        case Input::paste: session.paste(text); break;
        }
        return !s.prompt || session.waitForCount(test::shellPrompt, ++prompts);
    };
    ASSERT_TRUE(step({Input::line, "echo plain command one", true})) << session.screen();
    for (const BashStep& s : c.row.steps) ASSERT_TRUE(step(s)) << s.text << ":\n" << session.screen();
    if (c.row.hangUp) {
        ASSERT_TRUE(session.waitForText("RUNNING GITHUB_TOKEN")) << session.screen();
        ASSERT_TRUE(session.hangUp());
        session.keys({"Enter"});
    } else {
        ASSERT_TRUE(step({Input::line, "echo plain command two", true})) << session.screen();
        session.type("exit");
    }
    ASSERT_TRUE(session.waitForExit()) << session.screen();

    const std::string history = test::fileBytes(home / ".bash_history");
    EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
    if (!c.row.hangUp) {
        EXPECT_NE(history.find("echo plain command two"), std::string::npos) << history;
    }
    EXPECT_EQ(everything(home).find(key), std::string::npos) << history;
}

// zsh hands a line holding a NUL (typed as Ctrl+V Ctrl+@) to the checker
// whole: the environment would cut it at the NUL.
TEST(RealZshHook, LineWithANul) {
    test::TempFolder folder;
    const fs::path home = folder.path() / "home";
    const ShellHooks hooks(home, installChecker(folder.path()).string());
    test::writeFiles(home, {{"hook.zsh", hooks.snippet(Shell::zsh)},
                            {".zshrc", "HISTFILE=~/.zsh_history\nHISTSIZE=100\nSAVEHIST=100\nPS1='READY> '\n"
                                       "source ~/hook.zsh\n"}});
    const std::string key = runKey();
    test::TmuxSession session(home, {}, {"/usr/bin/zsh", "-i"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.waitForText(test::shellPrompt)) << session.screen();
    session.type("echo plain command one");
    ASSERT_TRUE(session.waitForCount(test::shellPrompt, 2)) << session.screen();
    session.type("echo a", false);
    session.keys({"C-v", "C-@"});
    session.type(" GITHUB_TOKEN=" + key);
    ASSERT_TRUE(session.waitForCount(test::shellPrompt, 3)) << session.screen();
    session.type("exit");
    ASSERT_TRUE(session.waitForExit()) << session.screen();
    const std::string history = test::fileBytes(home / ".zsh_history");
    EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
    EXPECT_EQ(everything(home).find(key), std::string::npos) << history;
}

std::string caseName(const testing::TestParamInfo<HookCase>& test) {
    std::string name = std::string(test.param.shell.name) + "_" + test.param.scenario;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shells, RealHooks, testing::ValuesIn(hookCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Lines, RealBashLines, testing::ValuesIn(bashLineCases()), bashLineName);

// Where a startup file's bytes stand, or nothing when it is absent.
std::vector<std::optional<std::string>> startupFiles(const ShellHooks& hooks, Shell shell) {
    std::vector<std::optional<std::string>> files;
    for (const fs::path& rc : hooks.rcFiles(shell))
        files.push_back(fs::exists(rc) ? std::optional(test::fileBytes(rc)) : std::nullopt);
    return files;
}

// The history the shell kept, folders read whole.
std::string historyOf(const ShellHooks& hooks, Shell shell) {
    std::string history;
    for (const fs::path& file : hooks.historyFiles(shell))
        history += fs::is_directory(file) ? everything(file) : test::fileBytes(file);
    return history;
}

class RealInstall : public testing::TestWithParam<HookShell> {
protected:
    test::TempFolder folder;
    // A home whose own path breaks any quoting of the blocks that is not exact.
    fs::path home = folder.path() / "ho'me \"q\" '#2 $USER \\' \xe2\x80\x99y";
    fs::path check = folder.path() / hostileName / "bin/mulvo-check";
    ShellHooks hooks{home, check.string(), {}, folder.path() / "backups", std::vector<std::string>{}};
};

// The shell's own startup files load the hook once it is installed, and
// after removal they are byte for byte what they were.
TEST_P(RealInstall, StartupFilesLoadTheHookUntilRemoved) {
    const HookShell& shell = GetParam();
    ASSERT_TRUE(test::installed(shell.program));
    installChecker(check.parent_path().parent_path());
    test::writeFiles(home, shell.files);
    const auto before = startupFiles(hooks, shell.shell);

    hooks.install(shell.shell);
    EXPECT_TRUE(hooks.status(shell.shell).hookInstalled);
    const std::string key = runKey();
    std::vector<std::string> typed;
    // USER set as in a real session, so that an expansion of $USER in the home's name shows.
    const std::vector<std::string> start = {"USER=tester", shell.program, "-i"};
    ASSERT_TRUE(test::typeInto(
        home, start, {{"echo plain command one"}, {"echo GITHUB_TOKEN=" + key}, {"echo plain command two"}}, typed));
    std::string history = historyOf(hooks, shell.shell);
    EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
    EXPECT_NE(history.find("echo plain command two"), std::string::npos) << history;
    EXPECT_EQ(everything(home).find(key), std::string::npos) << history;

    hooks.remove(shell.shell);
    EXPECT_EQ(startupFiles(hooks, shell.shell), before);
    const ShellHookStatus status = hooks.status(shell.shell);
    EXPECT_FALSE(status.hookInstalled || status.partlyInstalled);
    ASSERT_TRUE(test::typeInto(home, start, {{"echo GITHUB_TOKEN=" + key}}, typed));
    history = historyOf(hooks, shell.shell);
    EXPECT_NE(history.find(key), std::string::npos) << "the hook is gone:\n" << history;
}

INSTANTIATE_TEST_SUITE_P(Shells, RealInstall, testing::ValuesIn(hookShells()),
                         [](const testing::TestParamInfo<HookShell>& test) {
                             std::string name = test.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Debian's .profile with the bash block at its end: sh sources it under set -e
// and goes on, and a login bash, which reads .bashrc through it, hooks once.
TEST(RealInstallBash, ProfileWithTheBlock) {
    test::TempFolder folder;
    const fs::path home = folder.path() / "home";
    fs::create_directories(home);
    fs::copy_file("/etc/skel/.profile", home / ".profile");
    test::writeFiles(home, {{".bashrc", "PS1='READY> '\n"}});
    const ShellHooks hooks(home, "/nonexistent/mulvo-check", {}, folder.path() / "backups", std::vector<std::string>{});
    hooks.install(Shell::bash);
    ASSERT_NE(test::fileBytes(home / ".profile").find(ShellHooks::beginMarker), std::string::npos);

    fs::remove(hooks.hookFile(Shell::bash));
    const test::ProgramRun sourced = test::runProgram(
        {"env", "-i", "HOME=" + home.string(), "dash", "-c", "set -e; . \"$HOME/.profile\"; echo after"});
    EXPECT_EQ(sourced.output, "after\n");
    EXPECT_EQ(sourced.status, 0);

    hooks.install(Shell::bash);
    test::TmuxSession login(home, {}, {"/bin/bash", "-il"});
    ASSERT_TRUE(login.started());
    ASSERT_TRUE(login.waitForText(test::shellPrompt)) << login.screen();
    login.type("echo \"hooked=$(echo \"${PROMPT_COMMAND[*]}\" | grep -o __mulvo_hist | wc -l).\"");
    EXPECT_TRUE(login.waitForText("hooked=1.")) << login.screen();
}

// Each script, for a checker under the hostile folder, is one its shell parses.
TEST(RealHookScripts, ParseWithAHostilePath) {
    test::TempFolder folder;
    const ShellHooks hooks(folder.path(), (folder.path() / hostileName / "bin/mulvo-check").string());
    struct Parser {
        Shell shell;
        std::vector<std::string> command; // the script's path follows
    };
    const Parser parsers[] = {
        {Shell::zsh, {"zsh", "-n"}},
        {Shell::bash, {"bash", "-n"}},
        {Shell::fish, {"fish", "--no-execute"}},
        {Shell::xonsh, {"python3", "-c", "import ast, sys; ast.parse(open(sys.argv[1]).read())"}},
        {Shell::nushell, {MULVO_NU, "-n", "-c", "nu-check --debug hook.nu"}},
    };
    for (const Parser& parser : parsers) {
        const std::string name = "hook." + std::string(Shells::hookExtension(parser.shell));
        SCOPED_TRACE(name);
        test::writeFiles(folder.path(), {{name, hooks.snippet(parser.shell)}});
        std::vector<std::string> command = {"env", "-C", folder.path().string()};
        command.insert(command.end(), parser.command.begin(), parser.command.end());
        if (parser.shell != Shell::nushell) command.push_back((folder.path() / name).string());
        const test::ProgramRun run = test::runProgram(command);
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

} // namespace
} // namespace mulvo
