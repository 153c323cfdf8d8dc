#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "shellguard/ShellHooks.h"
#include "support/ShellSession.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// A folder name that breaks any quoting that is not exact in one of the shells.
const std::string hostileName = "it's \"q\" '#1 $HOME \\' \xe2\x80\x99x";

// A made-up key, new for each run, so that no file can hold it by chance.
std::string madeUpKey() {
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
    // The startup files; "HOOK" stands for the path of the hook script.
    test::Files files;
};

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
         {{".zshrc", "HISTFILE=~/.zsh_history\nHISTSIZE=100\nSAVEHIST=100\nPS1='READY> '\nsource HOOK\n"}}},
        {"bash", Shell::bash, "/bin/bash", {{".bashrc", "HISTFILE=~/.bash_history\nPS1='READY> '\n. HOOK\n"}}},
        {"fish",
         Shell::fish,
         "/usr/bin/fish",
         {{".config/fish/config.fish",
           "set -g fish_greeting ''\nfunction fish_prompt; echo -n 'READY> '; end\nsource HOOK\n"},
          {".local/share/fish/generated_completions/.keep", ""}}},
        {"xonsh json",
         Shell::xonsh,
         "/usr/bin/xonsh",
         {{".xonshrc", "$XONSH_HISTORY_BACKEND = 'json'\n$PROMPT = 'READY> '\nsource HOOK\n"}}},
        {"xonsh sqlite",
         Shell::xonsh,
         "/usr/bin/xonsh",
         {{".xonshrc", "$XONSH_HISTORY_BACKEND = 'sqlite'\n$PROMPT = 'READY> '\nsource HOOK\n"}}},
        {"Nushell plain text",
         Shell::nushell,
         MULVO_NU,
         {{".config/nushell/config.nu",
           std::string(nuPrompt) + "$env.config.history.file_format = \"plaintext\"\nsource HOOK\n"},
          {".config/nushell/env.nu", ""}}},
        {"Nushell sqlite",
         Shell::nushell,
         MULVO_NU,
         {{".config/nushell/config.nu",
           std::string(nuPrompt) + "$env.config.history.file_format = \"sqlite\"\nsource HOOK\n"},
          {".config/nushell/env.nu", ""}}},
    };
}

// What stands at the checker's path while the shell runs.
enum class Checker { real, standIn, missing };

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

class RealHooks : public testing::TestWithParam<HookCase> {
protected:
    // The staged checker and its rules, copied under the hostile folder.
    fs::path installChecker(const std::string& name) const {
        const fs::path stage = MULVO_STAGE_DIR;
        fs::create_directories(hostile / "bin");
        fs::create_directories(hostile / "share/mulvo");
        fs::copy_file(stage / "share/mulvo/rules.json", hostile / "share/mulvo/rules.json");
        fs::copy_file(stage / "bin/mulvo-check", hostile / "bin" / name);
        return hostile / "bin" / name;
    }

    test::TempFolder folder;
    fs::path home = folder.path() / "home";
    fs::path hostile = folder.path() / hostileName;
    fs::path check = hostile / "bin/mulvo-check";
};

// Types commands into the real shell with the hook loaded, then reads what
// the shell kept: every plain command, and the key nowhere under the home.
TEST_P(RealHooks, KeepKeysOutOfHistory) {
    const HookCase& c = GetParam();
    ASSERT_TRUE(fs::exists(c.shell.program)) << c.shell.program << " is missing: run scripts/setup.sh";
    const ShellHooks hooks(home, check.string());
    const fs::path script = home / ("hook." + std::string(Shells::hookExtension(c.shell.shell)));
    test::writeFiles(home, {{script.filename().string(), hooks.snippet(c.shell.shell)}});
    test::Files files = c.shell.files;
    for (auto& [name, contents] : files) contents = replaced(contents, "HOOK", script.string());
    test::writeFiles(home, files);
    fs::create_directories(hostile / "bin");

    const fs::path log = check.string() + ".log";
    std::vector<std::vector<std::string>> commands;
    const std::string key = madeUpKey();
    if (c.checker == Checker::standIn) {
        // Logs its argument count and the length of its input, then asks the real checker.
        installChecker("mulvo-check.real");
        test::writeFiles(hostile / "bin", {{"mulvo-check", "#!/bin/sh\n"
                                                           "cat >\"$0.in\"\n"
                                                           "echo \"$# $(wc -c <\"$0.in\")\" >>\"$0.log\"\n"
                                                           "exec \"$0.real\" <\"$0.in\"\n"}});
        fs::permissions(check, fs::perms::owner_all);
        commands = {{"echo 123456"}, {"echo 1234567"}};
    } else {
        if (c.checker == Checker::real) installChecker("mulvo-check");
        commands = {{"echo plain command one"}, {"echo GITHUB_TOKEN=" + key}, {"echo plain command two"}};
        if (c.keyLast) std::swap(commands[1], commands[2]);
    }
    std::vector<std::string> typed;
    ASSERT_TRUE(test::typeInto(home, {c.shell.program, "-i"}, commands, typed));

    std::string history;
    for (const fs::path& file : hooks.historyFiles(c.shell.shell))
        history += fs::is_directory(file) ? everything(file) : test::fileBytes(file);
    if (c.checker == Checker::standIn) {
        EXPECT_EQ(test::fileBytes(log), "0 12\n") << "every call without arguments, only the longer command";
        EXPECT_NE(history.find("echo 1234567"), std::string::npos) << history;
        return;
    }
    EXPECT_NE(history.find("echo plain command one"), std::string::npos) << history;
    EXPECT_NE(history.find("echo plain command two"), std::string::npos) << history;
    if (c.checker == Checker::missing)
        EXPECT_NE(history.find(key), std::string::npos) << "without a checker every command is kept";
    else
        EXPECT_EQ(everything(home).find(key), std::string::npos) << history;
}

std::string caseName(const testing::TestParamInfo<HookCase>& test) {
    std::string name = std::string(test.param.shell.name) + "_" + test.param.scenario;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shells, RealHooks, testing::ValuesIn(hookCases()), caseName);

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
