#include <gtest/gtest.h>

#include <string>

#include "shellguard/ShellHooks.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;

// The scripts for a plain checker path, line for line as the files in hooks/.
TEST(HookScripts, MatchTheWrittenScripts) {
    const ShellHooks hooks("/home/u", "/opt/mulvo/bin/mulvo-check");
    for (Shell shell : Shells::allCases) {
        const fs::path golden = fs::path(MULVO_SOURCE_DIR) / "tests/shellguard/hooks" /
                                ("mulvo." + std::string(Shells::hookExtension(shell)));
        SCOPED_TRACE(golden.string());
        ASSERT_TRUE(fs::exists(golden));
        EXPECT_EQ(hooks.snippet(shell), test::fileBytes(golden));
    }
}

struct QuoteCase {
    std::string text;
    std::string sq, fish, ps, nu, py;
};

TEST(HookScripts, QuoteEveryTextAsItIs) {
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
