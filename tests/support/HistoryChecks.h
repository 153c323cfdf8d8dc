#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shellguard/HistoryEntry.h"

namespace mulvo::test {

// The commands' texts, in order.
inline std::vector<std::string> textsOf(const std::vector<HistoryEntry>& entries) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const HistoryEntry& entry : entries) texts.push_back(entry.text);
    return texts;
}

// The message of the parse error that the action throws, or "(no error)".
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const HistoryParseError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace mulvo::test
