#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/EpochSeconds.h"
#include "shellguard/HistorySource.h"

namespace mulvo {

// One command of a history file that holds a secret, as one scan read it.
struct HistoryFinding {
    std::filesystem::path file;
    std::string app;
    HistoryFormat format = HistoryFormat::lines;
    std::size_t entryIndex = 0;
    std::string preview; // one line, every secret masked: the form for display
    std::string kind;
    std::optional<Date> date;
    std::string entryText;
    std::string secret;

    // Stable between scans while the commands before it stay as they are.
    std::string id() const { return file.string() + "#" + std::to_string(entryIndex); }

    bool operator==(const HistoryFinding&) const = default;
};

// What one scan made of one file: its commands counted and the findings in
// command order, or why it could not be read.
struct HistoryFileReport {
    std::filesystem::path file;
    std::string app;
    HistoryFormat format = HistoryFormat::lines;
    std::size_t entryCount = 0;
    std::vector<HistoryFinding> findings;
    std::optional<std::string> problem;

    bool operator==(const HistoryFileReport&) const = default;
};

} // namespace mulvo
