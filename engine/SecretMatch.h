#pragma once
#include <string>

#include "base/TextRange.h"

namespace mulvo {

// One secret found by a scan. The range addresses the text handed to the scan.
struct SecretMatch {
    std::string kind;
    std::string ruleID;
    TextRange range;
    std::string value;

    bool operator==(const SecretMatch&) const = default;
};

} // namespace mulvo
