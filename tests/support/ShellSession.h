#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempFolder.h"
#include "support/TmuxSession.h"

namespace mulvo::test {

// Every shell the tests start shows this prompt, so a wait can count finished commands.
inline constexpr const char* shellPrompt = "READY>";

using Files = std::vector<std::pair<std::string, std::string>>; // relative path, contents

inline void writeFiles(const std::filesystem::path& home, const Files& files) {
    for (const auto& [name, contents] : files) {
        std::filesystem::create_directories((home / name).parent_path());
        std::ofstream(home / name) << contents;
    }
}

// The startup file of an xonsh the tests type into. xonsh's stream dispatchers
// keep the sys.stdout of the moment their module is first imported; imported
// during a command, that is the command's own output tee, closed when the
// command ends, and a later threaded alias (`exit`) that the main thread races
// writes into the closed tee and drops xonsh to /bin/sh. Imported at start,
// they keep the terminal.
inline Files xonshFiles(const std::string& backend) {
    return {
        {".xonshrc", "import xonsh.procs.proxies\n$XONSH_HISTORY_BACKEND = '" + backend + "'\n$PROMPT = 'READY> '\n"}};
}

// Whether the shell at `program` is there, saying what to run when it is not.
inline testing::AssertionResult installed(const std::string& program) {
    if (std::filesystem::exists(program)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << program << " is missing: run scripts/setup.sh";
}

// Starts the shell in a terminal under the home folder, types each command's
// lines, waiting for the prompt after each command, then "exit". Gives the
// commands as typed, "exit" last.
inline testing::AssertionResult typeInto(const std::filesystem::path& home, const std::vector<std::string>& command,
                                         const std::vector<std::vector<std::string>>& commands,
                                         std::vector<std::string>& typed) {
    TmuxSession session(home, {}, command);
    if (!session.started()) return testing::AssertionFailure() << "tmux did not start";
    if (!session.waitForText(shellPrompt)) return testing::AssertionFailure() << "no prompt:\n" << session.screen();
    std::size_t prompts = 1;
    for (const auto& lines : commands) {
        std::string text;
        for (const std::string& line : lines) {
            session.type(line);
            text += (text.empty() ? "" : "\n") + line;
        }
        typed.push_back(text);
        if (!session.waitForCount(shellPrompt, ++prompts))
            return testing::AssertionFailure() << "no prompt after " << text << ":\n" << session.screen();
    }
    session.type("exit");
    typed.emplace_back("exit");
    if (!session.waitForExit()) return testing::AssertionFailure() << "did not exit:\n" << session.screen();
    return testing::AssertionSuccess();
}

// A program run with a bare environment under the home folder; the command
// may start with NAME=value settings.
inline ProgramRun runBare(const std::filesystem::path& home, const std::vector<std::string>& command) {
    std::vector<std::string> full = {"env", "-i", "HOME=" + home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    full.insert(full.end(), command.begin(), command.end());
    return runProgram(full);
}

} // namespace mulvo::test
