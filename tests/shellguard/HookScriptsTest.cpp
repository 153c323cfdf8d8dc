/*
 * Checks the hook scripts that ShellHooks produces and the quoting helpers they rely on.
 * FillInTheirFiles rebuilds each shell's expected script from its source file by filling in the
 * checker path and the shortest length, then compares it with `snippet`. QuoteEveryTextAsItIs
 * holds a table of texts with the expected output of each of the five quoting functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "shellguard/ShellHooks.h"
#include "support/TempFolder.h"
#include "support/Paths.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// Each script is its file in shellguard/hooks with the checker's path, quoted
// for its shell, and the shortest length filled in; a path that looks like a
// stand-in stays as it is. The real-shell tests run them.
TEST(HookScripts, FillInTheirFiles) {
    // The path itself contains the min-length token. `snippet` must leave that token alone inside
    // the path.
    const std::string path = "/opt/@MULVO_MIN_LENGTH@/mulvo-check";
    const ShellHooks hooks("/home/u", path);
    for (Shell shell : Shells::allCases) {
        const fs::path file =
            mulvo::test::sourcePath("shellguard/hooks") / ("mulvo." + std::string(Shells::hookExtension(shell)));
        SCOPED_TRACE(file.string());
        std::string expected = test::fileBytes(file);
        // Nushell takes the path as a raw string; the other shells use single quotes. The path
        // holds no quote, so no escaping is needed.
        const std::string quoted = shell == Shell::nushell ? "r#'" + path + "'#" : "'" + path + "'";
        // Both tokens must be in the source file; otherwise an unfilled script could match
        // trivially.
        ASSERT_NE(expected.find("@MULVO_CHECK@"), std::string::npos);
        ASSERT_NE(expected.find("@MULVO_MIN_LENGTH@"), std::string::npos);
        // The min length is filled in first, so the token inside the path, which is inserted
        // afterwards, is never replaced. Each search resumes past the inserted value.
        for (const auto& [token, value] :
             {std::pair<std::string, std::string>{"@MULVO_MIN_LENGTH@", "12"}, {"@MULVO_CHECK@", quoted}})
            for (std::size_t at = expected.find(token); at != std::string::npos;
                 at = expected.find(token, at + value.size()))
                expected.replace(at, token.size(), value);
        EXPECT_EQ(hooks.snippet(shell), expected);
    }
}

struct QuoteCase {
    std::string text;
    std::string sq, fish, ps, nu, py;
};

TEST(HookScripts, QuoteEveryTextAsItIs) {
    // The columns are sq, fish, ps, nu and py. For "it's", sq closes the quote, adds an escaped
    // quote and reopens it; fish and py escape with a backslash; ps doubles the quote; nu's raw
    // string needs nothing. "a'#b" holds '#, so nu uses two # marks. Curly quotes are doubled by
    // ps only, and py writes control characters as escapes.
    const QuoteCase cases[] = {
        {"a b", "'a b'", "'a b'", "'a b'", "r#'a b'#", "'a b'"},
        {"it's", R"('it'\''s')", R"('it\'s')", "'it''s'", "r#'it's'#", R"('it\'s')"},
        {R"(say "q")", R"('say "q"')", R"('say "q"')", R"('say "q"')", R"(r#'say "q"'#)", R"('say "q"')"},
        {"a'#b", R"('a'\''#b')", R"('a\'#b')", "'a''#b'", "r##'a'#b'##", R"('a\'#b')"},
        {"a'##b", R"('a'\''##b')", R"('a\'##b')", "'a''##b'", "r###'a'##b'###", R"('a\'##b')"},
        {"$HOME", "'$HOME'", "'$HOME'", "'$HOME'", "r#'$HOME'#", "'$HOME'"},
        {"`x`", "'`x`'", "'`x`'", "'`x`'", "r#'`x`'#", "'`x`'"},
        {R"(a\b)", R"('a\b')", R"('a\\b')", R"('a\b')", R"(r#'a\b'#)", R"('a\\b')"},
        {R"(a\'b)", R"('a\'\''b')", R"('a\\\'b')", R"('a\''b')", R"(r#'a\'b'#)", R"('a\\\'b')"},
        {R"(end\)", R"('end\')", R"('end\\')", R"('end\')", R"(r#'end\'#)", R"('end\\')"},
        {"Team’s", "'Team’s'", "'Team’s'", "'Team’’s'", "r#'Team’s'#", "'Team’s'"},
        {"‘a‚b‛", "'‘a‚b‛'", "'‘a‚b‛'", "'‘‘a‚‚b‛‛'", "r#'‘a‚b‛'#", "'‘a‚b‛'"},
        {"#x", "'#x'", "'#x'", "'#x'", "r#'#x'#", "'#x'"},
        {"x'", R"('x'\''')", R"('x\'')", "'x'''", "r#'x''#", R"('x\'')"},
        {"a\nb", "'a\nb'", "'a\nb'", "'a\nb'", "r#'a\nb'#", R"('a\nb')"},
        {"t\tr\re\x1b\x7f", "'t\tr\re\x1b\x7f'", "'t\tr\re\x1b\x7f'", "'t\tr\re\x1b\x7f'", "r#'t\tr\re\x1b\x7f'#",
         R"('t\tr\re\x1b\x7f')"},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShellHooks::sq(c.text), c.sq);
        EXPECT_EQ(ShellHooks::fishQuote(c.text), c.fish);
        EXPECT_EQ(ShellHooks::psQuote(c.text), c.ps);
        EXPECT_EQ(ShellHooks::nuQuote(c.text), c.nu);
        EXPECT_EQ(ShellHooks::pyQuote(c.text), c.py);
    }
}

} // namespace
} // namespace mulvo
