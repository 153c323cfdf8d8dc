#pragma once
#include <optional>
#include <string>

// The text that the checker examines.
namespace mulvo::checker {

// The arguments after the program's own path joined with single spaces, each
// invalid UTF-8 sequence replaced by U+FFFD (the shell hands over raw bytes).
std::string textFromArguments(int argc, char** argv);

// All of standard input, repaired as the arguments are; none when reading failed.
std::optional<std::string> textFromStandardInput();

} // namespace mulvo::checker
