#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shellguard/HistoryEntry.h"
#include "shellguard/HistorySource.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mulvo {

// The history databases (Nushell, xonsh, IPython) over SQLite's C interface.
// A connection lives for one open() call: opened without the create flag (a
// missing file is never made), given a 3 s wait for other processes' locks,
// handed to the body and closed on every path. Names reach SQL only through
// ident(), values only as bound parameters. Every failure is
// HistoryParseError::unsafe with a text fit for the user.
class SQLiteFile final {
public:
    using Bound = std::variant<std::int64_t, std::string>;
    using RowAction = std::function<void(sqlite3_stmt* statement)>;

    template <class Body>
    static auto open(const std::filesystem::path& file, bool readOnly, Body&& body)
        -> decltype(body(std::declval<SQLiteFile&>())) {
        Connection connection(file, readOnly);
        SQLiteFile database(connection.db);
        return body(database);
    }

    void exec(const std::string& statement);
    // Runs one statement with the values bound in order, calling `row` for each result row.
    void query(const std::string& statement, const std::vector<Bound>& bind = {}, const RowAction& row = {});
    // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    std::int64_t changes() const;

    // The table's column names in order; none for a missing table.
    static std::vector<std::string> columns(SQLiteFile& database, const std::string& table);
    // The source's history table in rowid order; the entries have no byte range.
    static std::vector<HistoryEntry> entries(const std::filesystem::path& file, const HistorySource& source);
    // The same rows handed over one at a time with only their text read: the
    // row's key and date come into the entry when the sink calls `details`,
    // which a scan does for the few rows it keeps (until then they are
    // empty). `counted`, when given, first learns how many rows there are.
    using Details = std::function<void(HistoryEntry& entry)>;
    using RowSink = std::function<void(HistoryEntry& entry, const Details& details)>;
    static void eachRow(const std::filesystem::path& file, const HistorySource& source, const RowSink& sink,
                        const std::function<void(std::size_t rows)>& counted = {});
    // Deletes each row whose command is still the text that was read, in one
    // transaction, then overwrites the freed space and empties the write-ahead
    // log. Gives the number of rows deleted; on failure nothing is deleted.
    static std::int64_t deleteRows(const std::vector<std::int64_t>& rowids, const std::vector<std::string>& texts,
                                   const std::filesystem::path& file, const HistorySource& source);
    // Copies a backup onto the live database with SQLite's online backup.
    static void restore(const std::filesystem::path& backup, const std::filesystem::path& target);
    // Puts the rows of the source's table that the live database lacks back
    // from a backup, under their own keys, in one transaction; rows added
    // since stay. With `only`, just the rows of those keys: the ones a
    // removal deleted, not those deleted by other hands. Refuses, changing
    // nothing, when such a key now holds another command.
    static void putBackRows(const std::filesystem::path& backup, const std::filesystem::path& target,
                            const HistorySource& source,
                            const std::optional<std::vector<std::int64_t>>& only = std::nullopt);

    static std::string quote(std::string_view text);
    static std::string ident(std::string_view name);

private:
    class Connection {
    public:
        Connection(const std::filesystem::path& file, bool readOnly);
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        sqlite3* db = nullptr;
    };

    explicit SQLiteFile(sqlite3* connection) : db_(connection) {}
    // eachRow(), the date read in the pass over the rows when `everyDate`.
    static void readRows(const std::filesystem::path& file, const HistorySource& source, bool everyDate,
                         const RowSink& sink, const std::function<void(std::size_t rows)>& counted);
    [[noreturn]] void failWithMessage() const;

    sqlite3* const db_;
};

} // namespace mulvo
