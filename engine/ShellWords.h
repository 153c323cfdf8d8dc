#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/TextRange.h"

// The words of a command line as a POSIX shell would split them, for finding
// what a command is given. Only what changes word boundaries is understood:
// blanks, quotes, backslashes, command substitutions and the operators that
// end a command. A backslash before a line end joins the lines.
namespace mulvo::ShellWords {

struct Word {
    TextRange raw;   // as written
    TextRange value; // inside the quotes of a word that is one quoted string, else raw
    bool quoted = false;
    // Quotes or escapes within the word, or a substitution: its value is no literal.
    bool mixed = false;
    bool redirect = false; // the target of <, >, <<< and the like
};

struct Command {
    std::vector<Word> words;
    bool pipesOn = false; // its output goes to the next command
};

struct Line {
    std::vector<Command> commands;
    std::size_t end = 0; // after the line feed that ends it, or the text's end
};

// The commands of the logical line starting at `from`.
Line split(std::string_view text, std::size_t from);

} // namespace mulvo::ShellWords
