// Recall and false-alarm rate of the shipped scanner per class of the password
// table (tests/resources/password_cases.json), for comparing detector changes.
#include <cstdio>
#include <map>
#include <string>

#include "resources/PasswordCases.h"

int main() {
    using mulvo::password_cases::Case;
    struct Tally {
        int positives = 0, found = 0, negatives = 0, alarms = 0;
    };
    std::map<int, Tally> byClass;
    Tally all;
    for (const Case& c : mulvo::password_cases::cases()) {
        // A case counts as passing when failure() returns an empty text: a passing secret is
        // counted as found, and a failing non-secret is counted as a false alarm.
        const bool holds = mulvo::password_cases::failure(c).empty();
        // Each case is tallied twice, once in its class and once in the overall total, so "all" is
        // the sum of the classes.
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
    // A class with no positives or no negatives prints 0.0% rather than dividing by zero; 3 found
    // of 4 positives prints 75.0%.
    const auto print = [](const std::string& name, const Tally& t) {
        std::printf("%-8s recall %3d/%3d = %5.1f%%   false alarms %3d/%3d = %5.1f%%\n", name.c_str(), t.found,
                    t.positives, t.positives ? 100.0 * t.found / t.positives : 0.0, t.alarms, t.negatives,
                    t.negatives ? 100.0 * t.alarms / t.negatives : 0.0);
    };
    // The map is ordered by group number, so the classes print in ascending order.
    for (const auto& [group, tally] : byClass) print("class " + std::to_string(group), tally);
    print("all", all);
    return 0;
}
