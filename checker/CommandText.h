#pragma once
#include <optional>
#include <string>

// The text that the checker examines.
namespace mulvo::checker {

// The arguments after the program's own path joined with single spaces, each
// invalid UTF-8 sequence replaced by U+FFFD (the shell hands over raw bytes).
std::string textFromArguments(int argc, char** argv);

// The line a hook hands over in `lineVariable`: unlike the arguments, the
// environment is readable by no other user, and unlike a pipe it costs the
// shell no fork. Repaired as the arguments are; none when the variable is unset.
inline constexpr const char* lineVariable = "MULVO_LINE";
std::optional<std::string> textFromEnvironment();

// Where a hook says the line is, in `sourceVariable`: "env" for `lineVariable`,
// "stdin" for standard input. A hook says it on every call, so that a
// MULVO_LINE the user's shell exports never answers for a line on the pipe.
inline constexpr const char* sourceVariable = "MULVO_INPUT";
enum class Source { unsaid, environment, standardInput };
Source saidSource();

// Standard input up to a little past what the scan looks at, repaired as the
// arguments are; the rest is read and dropped. None when reading failed.
std::optional<std::string> textFromStandardInput();

} // namespace mulvo::checker
