#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/TempFolder.h"

// Runs the built mulvo-check as a separate process, the way a shell hook does.
namespace mulvo::test {

struct CheckerLaunch {
    std::vector<std::string> args;    // after argv[0]
    std::optional<std::string> input; // standard input through a pipe; none = /dev/null
    std::filesystem::path inputFile;  // or standard input from this file
    bool inputNeverEnds = false;      // the pipe stays open after the input: no end of file
    std::optional<std::string> line;  // MULVO_LINE, as the hooks hand a line over; none = unset
    std::optional<std::string> from;  // MULVO_INPUT, where the hook says the line is; none = unset
    std::optional<std::string> rules; // MULVO_RULES; none = unset
    std::filesystem::path program = MULVO_CHECK_PATH;
    std::optional<std::string> argv0; // none = the program's path
    std::filesystem::path folder;     // current folder; empty = inherited
    unsigned alarmSeconds = 30;       // a limit set before exec, which the checker keeps; 0 = its own
    // What the caller does with SIGALRM, handed over through exec as a shell's `trap '' ALRM` is.
    enum class Alarm { byDefault, ignored, blocked } alarmSignal = Alarm::byDefault;
};

struct CheckerResult {
    int status = -1; // exit status, or -1 when the process did not exit normally
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
    bool inputTaken = true; // every byte of the input reached the checker
    long maxRssKiB = 0;     // the checker's peak resident memory
};

CheckerResult runChecker(const CheckerLaunch& launch);

// Copies the checker to <root>/bin/mulvo-check, as installed, and returns that path.
std::filesystem::path installChecker(const std::filesystem::path& root);

} // namespace mulvo::test
