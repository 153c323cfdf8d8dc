#include <string_view>
#include <unordered_set>

#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/CredentialPair.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

const std::unordered_set<std::string_view>& databaseSchemes() {
    static const std::unordered_set<std::string_view> schemes = {
        "postgres",    "postgresql",     "mysql",       "mariadb",     "mongodb",   "mongodb+srv", "redis",
        "rediss",      "amqp",           "amqps",       "mssql",       "sqlserver", "oracle",      "clickhouse",
        "cockroachdb", "couchdb",        "neo4j",       "neo4j+s",     "bolt",      "cassandra",   "memcached",
        "nats",        "kafka",          "postgis",     "timescale",   "snowflake", "db2",         "jdbc:postgresql",
        "jdbc:mysql",  "jdbc:sqlserver", "jdbc:oracle", "jdbc:mariadb"};
    return schemes;
}

const std::unordered_set<std::string_view>& webSchemes() {
    static const std::unordered_set<std::string_view> schemes = {
        "http",  "https", "ftp", "ftps",      "sftp",    "smtp", "smtps",  "imap", "imaps", "ldap",
        "ldaps", "ssh",   "git", "git+https", "git+ssh", "svn",  "socks5", "ws",   "wss"};
    return schemes;
}

bool isSchemeByte(unsigned char c) { return isAsciiLower(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.'; }

// Bytes that end an authority before any "@" could make it a user and password.
bool endsAuthority(unsigned char c) {
    return c < 0x21 || c == '"' || c == '\'' || c == '#' || c == '/' || c == '<' || c == '>' || c == '?';
}

enum class Table { none, database, web };

// What the scheme that ends just before the "://" at colon names: a database
// (also with a driver suffix, as in postgresql+psycopg2), or any other service,
// whose credentials are just as secret. Only a run that cannot be a scheme is none.
Table schemeTable(const Lower& lower, std::size_t colon) {
    const std::string_view bytes = lower.bytes();
    constexpr std::size_t maxSchemeBytes = 21;
    std::size_t start = colon;
    while (start > 0 && colon - start < maxSchemeBytes && isSchemeByte(static_cast<unsigned char>(bytes[start - 1])))
        --start;
    if (start >= 5 && bytes.substr(start - 5, 5) == "jdbc:") start -= 5;
    if (colon - start < 2 || !isAsciiLetter(static_cast<unsigned char>(bytes[start]))) return Table::none;
    if (start > 0 && isSchemeByte(static_cast<unsigned char>(bytes[start - 1]))) return Table::none; // run too long
    const std::string_view scheme = bytes.substr(start, colon - start);
    if (databaseSchemes().contains(scheme)) return Table::database;
    if (webSchemes().contains(scheme)) return Table::web;
    const std::size_t plus = scheme.find('+');
    if (plus != std::string_view::npos && databaseSchemes().contains(scheme.substr(0, plus))) return Table::database;
    return Table::web;
}

struct Credentials {
    std::size_t colon; // between user and password
    std::size_t at;    // the "@" after the password
};

// Whether an "@" follows before the authority could end: then a "#" or "?"
// after the user's colon is part of a password written without escapes.
bool atFollows(std::string_view bytes, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '@') return true;
        if ((endsAuthority(c) && c != '#' && c != '?') || c == '=' || c == '&') return false;
    }
    return false;
}

// The user and password of the authority starting at `from`, when it has a
// password; the user may be empty (redis://:password@host).
std::optional<Credentials> credentials(const Lower& lower, std::size_t from) {
    const std::string_view bytes = lower.bytes();
    std::optional<std::size_t> colon;
    bool atAhead = false;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (endsAuthority(c)) {
            // One look ahead serves every "#" and "?" before the "@" it finds.
            if (!colon || (c != '#' && c != '?')) return std::nullopt;
            if (!atAhead && !atFollows(bytes, i + 1)) return std::nullopt;
            atAhead = true;
        }
        if (c == ':' && !colon) colon = i;
        if (c != '@') continue;
        if (!colon || i - *colon < 2) return std::nullopt;
        if (i + 1 >= bytes.size() || endsAuthority(static_cast<unsigned char>(bytes[i + 1]))) return std::nullopt;
        return Credentials{*colon, i};
    }
    return std::nullopt;
}

} // namespace

void urlPasswords(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.contains(TextMarker::at)) return;
    const std::size_t n = lower.size();
    std::size_t p = 0;
    while (p < n) {
        const std::optional<std::size_t> separator = lower.find(TextMarker::schemeSeparator, p);
        if (!separator) return;
        const std::size_t a = *separator + 3;
        // Every path that finds nothing moves on past this "://", so the walk always ends.
        p = a;
        const Table table = schemeTable(lower, *separator);
        if (table == Table::none || a >= n) continue;
        const std::optional<Credentials> parts = credentials(lower, a);
        if (!parts) continue;
        // The scan's text is valid UTF-8, and these lie between ASCII bytes: they are too.
        const std::string_view user = text.substr(a, parts->colon - a);
        const std::string_view password = text.substr(parts->colon + 1, parts->at - parts->colon - 1);
        if (CredentialPair::isDummyPair(user, password) || Unicode::graphemeCount(password) < 3) continue;
        // Brackets around user or password mark the optional parts of a syntax
        // description: scheme://[user[:password]@]host.
        if (contains(user, "[") || contains(user, "]") || contains(password, "[") || contains(password, "]")) continue;
        const std::optional<TextRange> range = utf8Range(parts->colon + 1, parts->at, text);
        if (!range) continue;
        if (table == Table::database)
            found.add("Database URL", "mulvo.database-url", *range, 1);
        else
            found.add("Password in URL", "mulvo.url-password", *range, 1);
        p = parts->at;
    }
}

} // namespace mulvo::Builtins
