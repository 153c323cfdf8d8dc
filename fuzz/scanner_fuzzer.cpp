// libFuzzer target for the scanner with the shipped rules, on arbitrary bytes
// made valid UTF-8 first, as the scanner requires of its callers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Unicode.h"
#include "engine/SecretScanner.h"
#include "fuzz/FuzzCheck.h"

namespace {
std::unique_ptr<mulvo::SecretScanner> scanner;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scanner = mulvo::SecretScanner::load(MULVO_SOURCE_DIR "/resources/rules.json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = mulvo::Unicode::repairUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto matches = scanner->scan(text);
    for (const mulvo::SecretMatch& match : matches)
        mulvo::fuzz::check(match.range.start <= match.range.end && match.range.end <= text.size());
    (void)scanner->firstSecret(text);
    return 0;
}
