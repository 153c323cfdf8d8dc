// Passwords in the forms people type them, through the full shipped scanner:
// command-line options, user:password forms, standard input, code and config,
// prose, URLs and random framework keys. password_cases.json holds the table:
// a case with a "secret" must be found covering it, one with null must give no
// finding at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "resources/ShippedRules.h"

namespace mulvo {
namespace {

struct Case {
    int group;
    std::string text;
    std::optional<std::string> secret;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = [] {
        std::vector<Case> out;
        for (const auto& entry :
             nlohmann::json::parse(shipped::readFile(MULVO_SOURCE_DIR "/tests/resources/password_cases.json"))) {
            const auto& secret = entry.at("secret");
            out.push_back({entry.at("class").get<int>(), entry.at("text").get<std::string>(),
                           secret.is_null() ? std::nullopt : std::optional(secret.get<std::string>())});
        }
        return out;
    }();
    return all;
}

// Empty when the case holds; otherwise what went wrong.
std::string failure(const Case& c) {
    const std::vector<SecretMatch> found = shipped::scanner().scan(c.text);
    if (!c.secret) return found.empty() ? "" : "false alarm: " + found[0].value + " (" + found[0].ruleID + ")";
    const std::size_t at = c.text.find(*c.secret);
    if (at == std::string::npos) return "the secret is not in the text";
    for (const SecretMatch& match : found)
        if (match.range.start <= at && at + c.secret->size() <= match.range.end) return "";
    return found.empty() ? "missed" : "missed; found " + found[0].value + " (" + found[0].ruleID + ")";
}

// False alarms of upstream rules, which apply none of the built-in detectors'
// checks; the figures count them, and this list must stay true.
const std::map<std::string, std::string>& knownAlarms() {
    static const std::map<std::string, std::string> alarms = {
        {"SECRET_KEY = 'please-change-this-for-production-use'", "gitleaks.generic-api-key takes hyphenated words"},
    };
    return alarms;
}

TEST(PasswordCases, EveryCaseHolds) {
    for (const Case& c : cases()) {
        const auto known = knownAlarms().find(c.text);
        if (known != knownAlarms().end()) {
            EXPECT_NE(failure(c), "") << "no false alarm now: take it off the list: " << c.text;
            continue;
        }
        EXPECT_EQ(failure(c), "") << "class " << c.group << ": " << c.text;
    }
}

// Not a check: prints recall and false-alarm rate per class, for comparing
// detector changes on the table.
TEST(PasswordCases, Figures) {
    struct Tally {
        int positives = 0, found = 0, negatives = 0, alarms = 0;
    };
    std::map<int, Tally> byClass;
    Tally all;
    for (const Case& c : cases()) {
        const bool holds = failure(c).empty();
        for (Tally* t : {&byClass[c.group], &all}) {
            if (c.secret) {
                ++t->positives;
                t->found += holds;
            } else {
                ++t->negatives;
                t->alarms += !holds;
            }
        }
    }
    const auto print = [](const std::string& name, const Tally& t) {
        std::printf("%-8s recall %3d/%3d = %5.1f%%   false alarms %3d/%3d = %5.1f%%\n", name.c_str(), t.found,
                    t.positives, t.positives ? 100.0 * t.found / t.positives : 0.0, t.alarms, t.negatives,
                    t.negatives ? 100.0 * t.alarms / t.negatives : 0.0);
    };
    for (const auto& [group, tally] : byClass) print("class " + std::to_string(group), tally);
    print("all", all);
}

} // namespace
} // namespace mulvo
