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
