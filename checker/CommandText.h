#pragma once
#include <string>

// The text that the checker examines.
namespace mulvo::checker {

// The arguments after the program's own path joined with single spaces, each
// invalid UTF-8 sequence replaced by U+FFFD (the shell hands over raw bytes).
std::string textFromArguments(int argc, char** argv);

enum class InputStatus { ok, notUTF8, unreadable };

struct StandardInput {
    InputStatus status;
    std::string text;
};

// All of standard input, which must be valid UTF-8.
StandardInput textFromStandardInput();

} // namespace mulvo::checker
