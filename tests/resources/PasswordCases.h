#pragma once
// Passwords in the forms people type them, through the full shipped scanner:
// command-line options, user:password forms, standard input, code and config,
// prose, URLs and random framework keys. password_cases.json holds the table:
// a case with a "secret" must be found covering it, one with null must give no
// finding at all. Shared by the test and the figures tool (bench/).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "resources/ShippedRules.h"
#include "support/Paths.h"

namespace mulvo::password_cases {

struct Case {
    int group;
    std::string text;
    std::optional<std::string> secret;
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        std::vector<Case> out;
        for (const auto& entry :
             nlohmann::json::parse(shipped::readFile(mulvo::test::sourcePath("tests/resources/password_cases.json")))) {
            const auto& secret = entry.at("secret");
            out.push_back({entry.at("class").get<int>(), entry.at("text").get<std::string>(),
                           secret.is_null() ? std::nullopt : std::optional(secret.get<std::string>())});
        }
        return out;
    }();
    return all;
}

// Empty when the case holds; otherwise what went wrong.
inline std::string failure(const Case& c) {
    const std::vector<SecretMatch> found = shipped::scanner().scan(c.text);
    if (!c.secret) return found.empty() ? "" : "false alarm: " + found[0].value + " (" + found[0].ruleID + ")";
    const std::size_t at = c.text.find(*c.secret);
    if (at == std::string::npos) return "the secret is not in the text";
    for (const SecretMatch& match : found)
        if (match.range.start <= at && at + c.secret->size() <= match.range.end) return "";
    return found.empty() ? "missed" : "missed; found " + found[0].value + " (" + found[0].ruleID + ")";
}

} // namespace mulvo::password_cases
