// libFuzzer target for the rule-file loader: any bytes either load as rules or
// are refused with RuleFileError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/SecretScanner.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<mulvo::SecretRule> rules = mulvo::SecretScanner::parseRules(text);
        mulvo::fuzz::check(rules.size() <= size);
    } catch (const mulvo::RuleFileError&) {}
    return 0;
}
