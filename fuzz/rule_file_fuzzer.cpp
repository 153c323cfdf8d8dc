// libFuzzer target for the rule-file loader: any bytes either load as rules or
// are refused with RuleFileError, nothing else. For each rule that loads, the
// walk over the windows its required literal allows finds what the whole walk
// finds, over a text made of the input and the rule's keywords.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/MatchStarts.h"
#include "engine/Pattern.h"
#include "engine/SecretScanner.h"
#include "base/Unicode.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/WindowedWalks.h"

namespace {

void checkWindows(const mulvo::SecretRule& rule, std::string_view input) {
    const auto pattern = mulvo::Pattern::compile(rule.regex);
    if (!pattern) return;
    std::string text = mulvo::Unicode::repairUTF8(input);
    for (const std::string& keyword : rule.keywords) {
        text += ' ';
        text += keyword;
        text += "=Zq8vW3kP9mLr2Tx7 \u00e9";
        text += keyword;
    }
    const mulvo::MatchStarts starts(rule.regex);
    if (const auto windowed = mulvo::test::windowedWalk(*pattern, starts, text))
        mulvo::fuzz::check(*windowed == mulvo::test::wholeWalk(*pattern, text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<mulvo::SecretRule> rules = mulvo::SecretScanner::parseRules(text);
        mulvo::fuzz::check(rules.size() <= size);
        for (const mulvo::SecretRule& rule : rules) checkWindows(rule, text);
    } catch (const mulvo::RuleFileError&) {}
    return 0;
}
