#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/SecretScanner.h"

// Scans with the built-in detectors only (no rules), and builds fake keys from
// parts at run time so that no key-shaped literal sits in the sources.
namespace detectors {

inline std::vector<mulvo::SecretMatch> scan(std::string_view text,
                                            std::ptrdiff_t limit = mulvo::SecretScanner::noLimit) {
    static const mulvo::SecretScanner scanner({});
    return scanner.scan(text, limit);
}

inline std::vector<std::string> ids(std::string_view text) {
    std::vector<std::string> out;
    for (const mulvo::SecretMatch& match : scan(text)) out.push_back(match.ruleID);
    return out;
}

// Expects exactly one finding, with this id, value (and kind, when given), or
// none at all when id is empty.
inline void expectOnly(const std::string& text, const std::string& id, const std::string& value,
                       const std::string& kind = "") {
    const auto found = scan(text);
    if (id.empty()) {
        EXPECT_TRUE(found.empty()) << text << " gave " << (found.empty() ? "" : found[0].ruleID);
        return;
    }
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(found[0].ruleID, id) << text;
    EXPECT_EQ(found[0].value, value) << text;
    EXPECT_EQ(text.substr(found[0].range.start, found[0].range.size()), value) << text;
    if (!kind.empty()) {
        EXPECT_EQ(found[0].kind, kind) << text;
    }
}

inline std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// Random-looking tokens (letters and digits in short runs, many case flips).
inline const std::string random40 = "Xq7Kd2Lm9PvR4tWb8ZnY3cHs6FjG1aQe5UoT0iMk";
inline const std::string random32 = random40.substr(0, 32);
inline const std::string random12 = "k9Xw2Lq8Zt5R"; // too short for the entropy phase

} // namespace detectors
