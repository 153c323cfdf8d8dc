#pragma once
#include <cstddef>
#include <span>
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
    std::span<const Word> words; // in its line's words
    bool pipesOn = false;        // its output goes to the next command
};

// The words of all its commands lie in one array: a line of thousands of
// commands (`a=&b=&...`) takes no allocation per command. Moved, never copied,
// as its commands point into its words.
struct Line {
    Line() = default;
    Line(Line&&) = default;
    Line& operator=(Line&&) = default;
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() = default;

    std::vector<Word> words;
    std::vector<Command> commands;
    std::size_t end = 0; // after the line feed that ends it, or the text's end
    // Where each command's words start in `words`; the split's own.
    std::vector<std::size_t> starts;
};

// Where a run of plain bytes starting at `from` ends: at the first byte that
// ends a word (a blank, a line feed, an operator, a backtick) or changes how
// the rest of it reads (a quote, a backslash, '$'), or at the text's end.
std::size_t runEnd(std::string_view text, std::size_t from);

// The commands of the logical line starting at `from`.
Line split(std::string_view text, std::size_t from);
// The same into `line`, whose arrays keep their room: a caller that splits again
// and again allocates (and touches fresh memory) only for a longer line than before.
void split(std::string_view text, std::size_t from, Line& line);

} // namespace mulvo::ShellWords
