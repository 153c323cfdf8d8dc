#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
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
         true},
        {"bash with timestamps and lithist",
         "/bin/bash",
         {{".bashrc", "HISTFILE=~/.bash_history\nHISTTIMEFORMAT='%F %T '\nshopt -s cmdhist lithist\nPS1='READY> '\n"}},
         {{"echo first"}, {"for i in 1 2; do", "echo \"$i\"", "done"}},
         "bash",
         true},
        {"fish",
         "/usr/bin/fish",
         {{".config/fish/config.fish", "set -g fish_greeting ''\nfunction fish_prompt; echo -n 'READY> '; end\n"},
          // Present, so that fish does not start generating completions from every man page.
          {".local/share/fish/generated_completions/.keep", ""}},
         {{"echo 'back\\slash", "second'"}, {"echo done"}},
         "fish",
         true},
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
         false},
    };
}

class RealShells : public testing::TestWithParam<ShellCase> {};

// Types each command into the real shell, exits, and reads back the file the
// shell wrote: every command comes back as it was typed.
TEST_P(RealShells, HistoryFileReadsAsTyped) {
    const ShellCase& shell = GetParam();
    ASSERT_TRUE(fs::exists(shell.program)) << shell.program << " is missing: run scripts/setup.sh";
    test::TempFolder folder;
    const fs::path home = folder.path() / "home";
    test::writeFiles(home, shell.files);
    std::vector<std::string> expected;
    ASSERT_TRUE(test::typeInto(home, {shell.program, "-i"}, shell.commands, expected));

    const auto files = HistoryScanner(home).files();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_EQ(files[0].source.app, shell.app);
    const std::string contents = test::fileBytes(files[0].url);
    std::vector<std::string> texts;
    for (const HistoryEntry& entry : HistoryScanner::entries(contents, files[0].source)) {
        texts.push_back(entry.text);
        EXPECT_EQ(entry.date.has_value(), shell.dated) << entry.text;
    }
    EXPECT_EQ(texts, expected) << contents;
}

INSTANTIATE_TEST_SUITE_P(Shells, RealShells, testing::ValuesIn(shells()), [](const auto& shell) {
    return std::string(shell.param.program.substr(shell.param.program.rfind('/') + 1));
});

} // namespace
} // namespace mulvo
