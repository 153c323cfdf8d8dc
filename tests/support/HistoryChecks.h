#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"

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

// A made-up key, and a detector that finds just it.
inline const std::string madeUpKey = "key_Q7mZ3xVb9Lp2Wd4T";
inline std::optional<DetectedSecret> findsMadeUpKey(const std::string& text) {
    if (text.find(madeUpKey) == std::string::npos) return std::nullopt;
    return DetectedSecret{"Made-up key", madeUpKey};
}

// Every finding of a whole scan, in report order.
inline std::vector<HistoryFinding> allFindings(const HistoryScanner& scanner) {
    std::vector<HistoryFinding> findings;
    for (const HistoryFileReport& report : scanner.scan())
        findings.insert(findings.end(), report.findings.begin(), report.findings.end());
    return findings;
}

// Makes a database with the test's own connection, closed before the code under test runs.
inline void makeDatabase(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(result, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace mulvo::test
