#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "support/HistoryChecks.h"
#include "support/TempFolder.h"
#include "support/ShellSession.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

struct ShellCase {
    const char* name;
    std::string program;
    test::Files files;
    std::vector<std::vector<std::string>> commands; // the lines typed for each command
    std::string app;                                // the source the history file is found under
    bool dated;                                     // whether the shell records when a command ran
    std::vector<std::string> readBack;              // lists the history the shell reads from its file
};

void PrintTo(const ShellCase& shell, std::ostream* out) { *out << shell.name; }

std::vector<ShellCase> shells() {
    return {
        {"zsh with extended history",
         "/usr/bin/zsh",
         {{".zshrc", "HISTFILE=~/.zsh_history\nHISTSIZE=100\nSAVEHIST=100\nsetopt EXTENDED_HISTORY\nPS1='READY> '\n"}},
         // zsh stores the bytes of œ (C5 93) metafied; the backslash continues the line.
         {{"echo œ€"}, {"echo one \\", "two"}},
         "zsh",
         true,
         // zsh -ic and bash -ic do not load the file; these read it back.
         {"/usr/bin/zsh", "-fc", "fc -R ~/.zsh_history; fc -ln 1"}},
        {"bash with timestamps and lithist",
         "/bin/bash",
         {{".bashrc", "HISTFILE=~/.bash_history\nHISTTIMEFORMAT='%F %T '\nshopt -s cmdhist lithist\nPS1='READY> '\n"}},
         {{"echo first"}, {"for i in 1 2; do", "echo \"$i\"", "done"}},
         "bash",
         true,
         {"HISTTIMEFORMAT=%F %T ", "/bin/bash", "--norc", "-c", "set -o history; history -r ~/.bash_history; history"}},
        {"fish",
         "/usr/bin/fish",
         {{".config/fish/config.fish", "set -g fish_greeting ''\nfunction fish_prompt; echo -n 'READY> '; end\n"},
          // Present, so that fish does not start generating completions from every man page.
          {".local/share/fish/generated_completions/.keep", ""}},
         {{"echo 'back\\slash", "second'"}, {"echo done"}},
         "fish",
         true,
         {"/usr/bin/fish", "-c", "history"}},
        {"xonsh with JSON history",
         "/usr/bin/xonsh",
         test::xonshFiles("json"),
         {{"echo 'a b'"}, {"echo done"}},
         "xonsh",
         true,
         {"XONSH_HISTORY_BACKEND=json", "/usr/bin/xonsh", "--no-rc", "-i", "-c", "history show all"}},
        {"Nushell plain text",
         MULVO_NU,
         {{".config/nushell/config.nu", "$env.config.show_banner = false\n"
                                        "$env.config.history.file_format = \"plaintext\"\n"
                                        "$env.PROMPT_COMMAND = {|| \"READY\" }\n"
                                        "$env.PROMPT_COMMAND_RIGHT = {|| \"\" }\n"
                                        "$env.PROMPT_INDICATOR = {|| \"> \" }\n"},
          {".config/nushell/env.nu", ""}},
         {{"echo 'one", "two'"}, {"echo three"}},
         "Nushell",
         false,
         {MULVO_NU, "--config", "~/.config/nushell/config.nu", "-c", "history | get command | to text"}},
    };
}

class RealShells : public testing::TestWithParam<ShellCase> {
protected:
    // Types the commands into the shell under a fresh home folder, then "exit".
    void typeCommands(const std::vector<std::vector<std::string>>& commands) {
        const ShellCase& shell = GetParam();
        ASSERT_TRUE(test::installed(shell.program));
        test::writeFiles(home, shell.files);
        ASSERT_TRUE(test::typeInto(home, {shell.program, "-i"}, commands, typed));
    }

    test::TempFolder folder;
    fs::path home = folder.path() / "home";
    std::vector<std::string> typed; // as typed, "exit" last
};

// Types each command into the real shell, exits, and reads back the file the
// shell wrote: every command comes back as it was typed.
TEST_P(RealShells, HistoryFileReadsAsTyped) {
    const ShellCase& shell = GetParam();
    ASSERT_NO_FATAL_FAILURE(typeCommands(shell.commands));

    const auto files = HistoryScanner(home).files();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].source.app, shell.app);
    const std::string contents = test::fileBytes(files[0].url);
    std::vector<std::string> texts;
    for (const HistoryEntry& entry : HistoryScanner::entries(contents, files[0].source)) {
        texts.push_back(entry.text);
        EXPECT_EQ(entry.date.has_value(), shell.dated) << entry.text;
    }
    EXPECT_EQ(texts, typed) << contents;
}

using test::madeUpKey;

// The echo commands in the history the shell reads back from its file, sorted.
std::vector<std::string> echoesReadBack(const fs::path& home, std::vector<std::string> command) {
    for (std::string& argument : command)
        if (argument.starts_with("~/")) argument = (home / argument.substr(2)).string();
    // fish counts commands dated in the second it started to sessions running
    // beside it and leaves them out: start in a later second.
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now()));
    const test::ProgramRun run = test::runBare(home, command);
    EXPECT_EQ(run.status, 0) << run.output;
    if (run.output.find("echo ") == std::string::npos) ADD_FAILURE() << "nothing read back:\n" << run.output;
    std::vector<std::string> echoes;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t at = line.find("echo "); at != std::string::npos) echoes.push_back(line.substr(at));
    std::ranges::sort(echoes);
    return echoes;
}

// A command with a key taken out of the file the shell wrote, then put back:
// the shell itself reads its file both times.
TEST_P(RealShells, ScrubbedFileReadsBackWithoutTheKey) {
    const ShellCase& shell = GetParam();
    ASSERT_NO_FATAL_FAILURE(typeCommands({{"echo one"}, {"echo " + madeUpKey}, {"echo two"}}));

    const HistoryScanner scanner(home, {}, test::findsMadeUpKey);
    const std::vector<HistoryFinding> findings = test::allFindings(scanner);
    ASSERT_EQ(findings.size(), 1U);
    const fs::path file = findings[0].file;
    const fs::path backup = folder.path() / "Backups/History 1";
    const std::vector<ScrubResult> results = scanner.scrub(findings, backup);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_TRUE(results[0].verified()) << results[0].problem.value_or("");
    EXPECT_EQ(test::fileBytes(file).find(madeUpKey), std::string::npos);
    EXPECT_EQ(echoesReadBack(home, shell.readBack), (std::vector<std::string>{"echo one", "echo two"}))
        << test::fileBytes(file);

    EXPECT_EQ(scanner.restore(backup), std::vector<fs::path>{file});
    EXPECT_NE(test::fileBytes(file).find(madeUpKey), std::string::npos);
    EXPECT_EQ(echoesReadBack(home, shell.readBack),
              (std::vector<std::string>{"echo " + madeUpKey, "echo one", "echo two"}));
}

INSTANTIATE_TEST_SUITE_P(Shells, RealShells, testing::ValuesIn(shells()), [](const auto& shell) {
    return std::string(shell.param.program.substr(shell.param.program.rfind('/') + 1));
});

} // namespace
} // namespace mulvo
