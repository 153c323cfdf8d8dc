#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shellguard/HistoryScanner.h"
#include "support/TempFolder.h"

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

// Writes a history file as a shell leaves it: private unless told otherwise.
inline void writePrivate(const std::filesystem::path& file, const std::string& bytes, mode_t mode = 0600) {
    writeFile(file, bytes, mode);
}

// The history files of the plain line formats, as the scanner finds them.
inline const HistorySource bashSource{"bash", HistoryFormat::bash, "", "", {}, 1.0};
inline const HistorySource fishSource{"fish", HistoryFormat::fish, "", "", {}, 1.0};

// Nushell's history table, the columns the reader needs.
inline const std::string nushellTable =
    "CREATE TABLE history (id INTEGER PRIMARY KEY, command_line TEXT, start_timestamp INTEGER);";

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
