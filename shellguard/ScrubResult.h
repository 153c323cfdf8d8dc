#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shellguard/HistoryFinding.h"

namespace mulvo {

// What removing the picked findings did to one history file.
struct ScrubResult {
    std::filesystem::path file;           // as the findings name it, links unresolved
    std::int64_t removed = 0;             // commands cut out, or database rows really deleted
    std::vector<HistoryFinding> missing;  // no longer in the file: nothing removed for them
    std::vector<HistoryFinding> leftover; // still holding a picked secret afterwards
    std::optional<std::string> problem;

    // Nothing went wrong, nothing was missing and no picked secret is left.
    bool verified() const { return !problem && leftover.empty() && missing.empty(); }

    bool operator==(const ScrubResult&) const = default;
};

} // namespace mulvo
