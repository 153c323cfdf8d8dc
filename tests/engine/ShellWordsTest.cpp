#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ShellWords.h"

namespace {

using mulvo::ShellWords::split;

// Each command's word values, joined by " | " (piped) or " ; " (any other end).
std::string commands(std::string_view text) {
    const auto line = split(text, 0);
    std::string out;
    for (const auto& command : line.commands) {
        for (const auto& word : command.words) {
            if (word.redirect) out += ">";
            out += std::string(text.substr(word.value.start, word.value.size()));
            out += word.quoted ? "'" : (word.mixed ? "~" : "");
            out += ",";
        }
        out += command.pipesOn ? " | " : " ; ";
    }
    return out;
}

TEST(ShellWords, SplitsCommandsIntoWords) {
    const std::pair<std::string, std::string> cases[] = {
        {"a -b 'c d' \"e\\\"f\"", "a,-b,c d',e\\\"f', ; "},
        {"a --x=\"y z\" b", "a,--x=\"y z\"~,b, ; "}, // partly quoted: no literal value
        {"echo hi | tool put -", "echo,hi, | tool,put,-, ; "},
        {"a && b || c; d & e", "a, ; b, ; c, ; d, ; e, ; "},
        {"a > out.txt 2>&1 <<< word", "a,>out.txt,2,>1,>word, ; "},
        {"a $(cat f) `b c`", "a,$(cat f)~, ; b,c, ; "},
        // '$' and a backslash inside a word and first in it
        {"a$b $c c$(d)e \\f 'g'$h", "a$b,$c,c$(d)e~,\\f~,'g'$h~, ; "},
        {"a \\\n  --b c\nnext", "a,--b,c, ; "}, // joined lines end at the next line feed
        {"a 'unclosed b", "a,'unclosed b~, ; "},
        {"- run: tool --x", "-,run:,tool,--x, ; "},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(commands(text), expected) << text;
}

TEST(ShellWords, LineEndsAfterItsLineFeed) {
    const std::string text = "a b\nc d";
    const auto first = split(text, 0);
    EXPECT_EQ(first.end, 4u);
    EXPECT_EQ(split(text, first.end).end, text.size());
}

} // namespace

// Every byte value placed at each offset of a run, in and across a step of
// sixteen, up to the text's last byte, read from several starts: the run ends at
// the first of the bytes that end a word or change how it reads, and only
// there; '!', '#', '%', control and UTF-8 bytes go on with it.
TEST(ShellWords, RunEndsAtTheFirstByteThatEndsOrChangesAWord) {
    const std::string_view ends = " \t\r\n;&|()<>`'\"\\$";
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<char>(value);
        const bool stops = ends.find(byte) != std::string_view::npos;
        for (const std::size_t size : {std::size_t{5}, std::size_t{16}, std::size_t{40}}) {
            for (std::size_t at = 0; at < size; ++at) {
                std::string text(size, 'K');
                text[at] = byte;
                for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{17}}) {
                    if (from > size) continue;
                    const std::size_t expected = stops && at >= from ? at : size;
                    EXPECT_EQ(mulvo::ShellWords::runEnd(text, from), expected) << value << " " << at << " " << from;
                }
            }
        }
    }
}
