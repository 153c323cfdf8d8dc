#pragma once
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

inline std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// Random-looking tokens (letters and digits in short runs, many case flips).
inline const std::string random40 = "Xq7Kd2Lm9PvR4tWb8ZnY3cHs6FjG1aQe5UoT0iMk";
inline const std::string random32 = random40.substr(0, 32);
inline const std::string random12 = "k9Xw2Lq8Zt5R";  // too short for the entropy phase

} // namespace detectors
