#include "shellguard/SQLiteFile.h"

#include <sqlite3.h>

#include <algorithm>

#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"
#include "shellguard/SQLiteReadAhead.h"

namespace mulvo {

namespace {

constexpr int busyWaitMilliseconds = 3000;

[[noreturn]] void fail(const std::string& message) { throw HistoryParseError::unsafe(message); }

// Finalises a prepared statement on every path.
struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    StatementGuard() = default;
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

// Runs a statement whose failure changes nothing for the caller.
void tryExec(SQLiteFile& database, const std::string& statement) {
    try {
        database.exec(statement);
    } catch (const HistoryParseError&) {}
}

// A command column's value as text, whatever its type, invalid UTF-8
// repaired; into `text`, in the storage it has.
void readCommand(sqlite3_stmt* statement, int column, std::string& text) {
    const int size = sqlite3_column_bytes(statement, column);
    const void* blob = sqlite3_column_blob(statement, column);
    text.clear();
    if (blob != nullptr)
        LineText::appendText(text, std::string_view(static_cast<const char*>(blob), static_cast<std::size_t>(size)));
}

// A row's date from the date column's value, when it has one.
void readDate(sqlite3_stmt* statement, int column, const HistorySource& source, HistoryEntry& entry) {
    if (sqlite3_column_type(statement, column) != SQLITE_NULL)
        entry.date = EpochSeconds::toDate(sqlite3_column_double(statement, column) * source.dateScale);
}

std::string commandText(sqlite3_stmt* statement, int column) {
    std::string text;
    readCommand(statement, column, text);
    return text;
}

} // namespace

SQLiteFile::Connection::Connection(const std::filesystem::path& file, bool readOnly) {
    // A connection serves one call on one thread: SQLite's own locks around
    // every step and column read would be pure cost.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const char* vfs = readOnly ? SQLiteReadAhead::name() : nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, vfs) != SQLITE_OK) {
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "can't open";
        sqlite3_close(db);
        db = nullptr;
        fail("Couldn't open the database: " + message);
    }
    sqlite3_busy_timeout(db, busyWaitMilliseconds);
}

SQLiteFile::Connection::~Connection() { sqlite3_close(db); }

void SQLiteFile::failWithMessage() const { fail(std::string("Database: ") + sqlite3_errmsg(db_)); }

void SQLiteFile::exec(const std::string& statement) {
    char* error = nullptr;
    if (sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "error";
        sqlite3_free(error);
        fail("Database: " + message);
    }
}

void SQLiteFile::query(const std::string& statement, const std::vector<Bound>& bind, const RowAction& row) {
    StatementGuard guard;
    if (sqlite3_prepare_v2(db_, statement.c_str(), -1, &guard.statement, nullptr) != SQLITE_OK ||
        guard.statement == nullptr)
        failWithMessage();
    for (std::size_t k = 0; k < bind.size(); ++k) {
        const int position = static_cast<int>(k + 1);
        if (const auto* number = std::get_if<std::int64_t>(&bind[k]))
            sqlite3_bind_int64(guard.statement, position, *number);
        else
            sqlite3_bind_text(guard.statement, position, std::get<std::string>(bind[k]).c_str(), -1, SQLITE_TRANSIENT);
    }
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(guard.statement)) == SQLITE_ROW)
        if (row) row(guard.statement);
    if (result != SQLITE_DONE) failWithMessage();
}

std::int64_t SQLiteFile::changes() const { return sqlite3_changes(db_); }

std::vector<std::string> SQLiteFile::columns(SQLiteFile& database, const std::string& table) {
    std::vector<std::string> names;
    database.query("PRAGMA table_info(" + ident(table) + ")", {}, [&names](sqlite3_stmt* statement) {
        if (const unsigned char* name = sqlite3_column_text(statement, 1))
            names.emplace_back(reinterpret_cast<const char*>(name));
    });
    return names;
}

std::vector<HistoryEntry> SQLiteFile::entries(const std::filesystem::path& file, const HistorySource& source) {
    std::vector<HistoryEntry> read;
    readRows(
        file, source, true,
        [&read](HistoryEntry& entry, const Details& details) {
            details(entry);
            read.push_back(std::move(entry));
        },
        [&read](std::size_t rows) { read.reserve(rows); });
    return read;
}

void SQLiteFile::eachRow(const std::filesystem::path& file, const HistorySource& source, const RowSink& sink,
                         const std::function<void(std::size_t rows)>& counted) {
    readRows(file, source, false, sink, counted);
}

void SQLiteFile::readRows(const std::filesystem::path& file, const HistorySource& source, bool everyDate,
                          const RowSink& sink, const std::function<void(std::size_t rows)>& counted) {
    open(file, true, [&](SQLiteFile& database) {
        const std::vector<std::string> cols = columns(database, source.table);
        const auto has = [&cols](const std::string& name) {
            return std::find(cols.begin(), cols.end(), name) != cols.end();
        };
        if (!has(source.column)) fail("This database doesn't have the " + source.table + " table we know");
        // One pass visits each page once: a small cache touches less fresh
        // memory than the default 2 MB, which a pass would fill and throw away.
        tryExec(database, "PRAGMA cache_size = 64");
        HistoryEntry entry;
        const std::string table = ident(source.table);
        const bool dated = source.dateColumn && has(*source.dateColumn);
        const std::string date = dated ? ident(*source.dateColumn) : "";
        if (counted)
            database.query("SELECT count(*) FROM " + table, {}, [&counted](sqlite3_stmt* statement) {
                counted(static_cast<std::size_t>(std::max<sqlite3_int64>(sqlite3_column_int64(statement, 0), 0)));
            });
        // Decoding the date column takes a sixth of a pass over the rows:
        // unless every row's date is wanted, a kept row's is read by its key,
        // in the read transaction of the pass, which is still open.
        const bool dateInPass = dated && everyDate;
        const std::string dateByKey = "SELECT " + date + " FROM " + table + " WHERE rowid = ?";
        sqlite3_stmt* row = nullptr; // the statement on the row handed over
        const Details details = [&](HistoryEntry& kept) {
            kept.rowid = sqlite3_column_int64(row, 0);
            if (dateInPass)
                readDate(row, 2, source, kept);
            else if (dated)
                database.query(dateByKey, {*kept.rowid},
                               [&](sqlite3_stmt* statement) { readDate(statement, 0, source, kept); });
        };
        database.query("SELECT rowid, " + ident(source.column) + (dateInPass ? ", " + date : "") + " FROM " + table +
                           " ORDER BY rowid",
                       {}, [&](sqlite3_stmt* statement) {
                           // One entry filled again for each row, as the text readers do;
                           // the sink takes what it keeps.
                           row = statement;
                           readCommand(statement, 1, entry.text); // NOLINT(bugprone-use-after-move)
                           entry.rowid.reset();
                           entry.date.reset();
                           sink(entry, details);
                       });
    });
}

std::int64_t SQLiteFile::deleteRows(const std::vector<std::int64_t>& rowids, const std::vector<std::string>& texts,
                                    const std::filesystem::path& file, const HistorySource& source) {
    return open(file, false, [&](SQLiteFile& database) {
        database.exec("PRAGMA secure_delete = ON");
        database.exec("BEGIN IMMEDIATE");
        // By the row's key, once its command still reads as the text that was
        // read: a command that is not valid UTF-8 was read repaired, so SQL
        // could never find it by that text.
        const std::string select =
            "SELECT " + ident(source.column) + " FROM " + ident(source.table) + " WHERE rowid = ?";
        const std::string remove = "DELETE FROM " + ident(source.table) + " WHERE rowid = ?";
        std::int64_t deleted = 0;
        try {
            for (std::size_t k = 0; k < std::min(rowids.size(), texts.size()); ++k) {
                bool same = false;
                database.query(select, {rowids[k]},
                               [&](sqlite3_stmt* statement) { same = commandText(statement, 0) == texts[k]; });
                if (!same) continue;
                database.query(remove, {rowids[k]});
                deleted += database.changes();
            }
            database.exec("COMMIT");
        } catch (const HistoryParseError&) {
            tryExec(database, "ROLLBACK");
            throw;
        }
        tryExec(database, "PRAGMA wal_checkpoint(TRUNCATE)");
        return deleted;
    });
}

void SQLiteFile::restore(const std::filesystem::path& backup, const std::filesystem::path& target) {
    open(backup, true, [&target](SQLiteFile& source) {
        open(target, false, [&source](SQLiteFile& destination) {
            sqlite3_backup* copy = sqlite3_backup_init(destination.db_, "main", source.db_, "main");
            int result = SQLITE_ERROR;
            if (copy != nullptr) {
                result = sqlite3_backup_step(copy, -1);
                sqlite3_backup_finish(copy);
            }
            if (result != SQLITE_DONE) fail(std::string("Restore: ") + sqlite3_errmsg(destination.db_));
            tryExec(destination, "PRAGMA wal_checkpoint(TRUNCATE)");
        });
    });
}

void SQLiteFile::putBackRows(const std::filesystem::path& backup, const std::filesystem::path& target,
                             const HistorySource& source, const std::optional<std::vector<std::int64_t>>& only) {
    open(target, false, [&](SQLiteFile& database) {
        database.exec("ATTACH DATABASE " + quote(backup.string()) + " AS saved");
        const std::string table = ident(source.table);
        const std::string column = ident(source.column);
        std::string names = "rowid";
        for (const std::string& name : columns(database, source.table)) names += ", " + ident(name);
        // Row ids are numbers read back from the list: written as numbers, never as text.
        std::string keys = "1";
        if (only) {
            keys = "s.rowid IN (";
            for (std::size_t k = 0; k < only->size(); ++k) keys += (k ? ", " : "") + std::to_string((*only)[k]);
            keys += ")";
        }
        database.exec("BEGIN IMMEDIATE");
        try {
            // A row whose key now holds another command: a new one took the
            // place of one removed, which can't go back in its place.
            bool taken = false;
            database.query("SELECT 1 FROM saved." + table + " AS s JOIN main." + table +
                               " AS m ON s.rowid = m.rowid WHERE " + keys + " AND s." + column + " IS NOT m." + column +
                               " LIMIT 1",
                           {}, [&taken](sqlite3_stmt*) { taken = true; });
            if (taken)
                fail("A command saved since the removal took the place of one removed, so nothing was put back.");
            database.exec("INSERT INTO main." + table + " (" + names + ") SELECT " + names + " FROM saved." + table +
                          " AS s WHERE " + keys + " AND s.rowid NOT IN (SELECT rowid FROM main." + table + ")");
            database.exec("COMMIT");
        } catch (const HistoryParseError&) {
            tryExec(database, "ROLLBACK");
            tryExec(database, "DETACH DATABASE saved");
            throw;
        }
        tryExec(database, "DETACH DATABASE saved");
        tryExec(database, "PRAGMA wal_checkpoint(TRUNCATE)");
    });
}

std::string SQLiteFile::quote(std::string_view text) { return "'" + LineText::replaceAll(text, "'", "''") + "'"; }

std::string SQLiteFile::ident(std::string_view name) { return "\"" + LineText::replaceAll(name, "\"", "\"\"") + "\""; }

std::int64_t HistoryScanner::deleteRows(const std::vector<std::int64_t>& rowids, const std::filesystem::path& file,
                                        const HistorySource& source, const std::vector<std::string>& texts) {
    return SQLiteFile::deleteRows(rowids, texts, file, source);
}

} // namespace mulvo
