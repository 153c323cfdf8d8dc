/*
 * Maps history entries to their command texts, keeping their order, so a test can compare what a
 * reader parsed against plain strings.
 */
#pragma once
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

} // namespace mulvo::test
