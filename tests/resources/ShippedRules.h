/*
 * Finds rules.json, taking the staged build copy when it exists and the source tree's copy
 * otherwise, reads it whole as bytes, and parses it once; the scanner is built over that same
 * parsed list.
 */
#pragma once
// The shipped rules.json and one scanner over it, shared by the rule-set tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/SecretScanner.h"
#include "support/Paths.h"

namespace mulvo::shipped {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::filesystem::path rulesFile() {
    const std::filesystem::path staged = mulvo::test::stagePath("share/mulvo/rules.json");
    return std::filesystem::exists(staged) ? staged : mulvo::test::sourcePath("resources/rules.json");
}

inline const std::vector<SecretRule>& rules() {
    // Parsed on the first call only; later calls return this same vector, which the scanner below
    // also reads.
    static const std::vector<SecretRule> all = SecretScanner::parseRules(readFile(rulesFile()));
    return all;
}

inline const SecretScanner& scanner() {
    static const SecretScanner instance(rules());
    return instance;
}

} // namespace mulvo::shipped
