#pragma once
#include <optional>
#include <string>
#include <vector>

namespace mulvo {

// One detection rule of rules.json.
struct SecretRule {
    std::string id;
    std::string kind;
    std::string regex;                 // PCRE2 syntax, matched case-sensitively
    std::vector<std::string> keywords; // lower-case; none (or only empty ones) means the rule never runs
    int group = 0;                     // capture group holding the secret; 0 = whole match
    std::optional<double> minEntropy;  // secret's entropy must be strictly greater
    std::string source;
    // Further lower-case keyword lists: every match holds one keyword of each as well.
    std::vector<std::vector<std::string>> alsoKeywords;

    bool operator==(const SecretRule&) const = default;
};

} // namespace mulvo
