/*
 * Parses xonsh's lazy JSON history into Value trees and edits its commands. Parser moves one byte
 * cursor i through a string_view: value dispatches on the first byte and recurses through array
 * and object. root checks the file's shape, and entries turns data's cmds into rows numbered by
 * position. without erases commands, rewrites the file through dumps and parses the result again
 * before returning it.
 */
#include "shellguard/XonshJSON.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <set>

#include "base/Unicode.h"
#include "shellguard/JsonEscapes.h"
#include "shellguard/Utf8.h"

namespace mulvo::XonshJSON {

// Members are compared in order, so the same keys in another order, or with a duplicate, make the
// values differ.
bool Value::operator==(const Value& other) const {
    return kind == other.kind && members == other.members && items == other.items && text == other.text;
}

namespace {

[[noreturn]] void fail(const std::string& message) { throw HistoryParseError::unsafe(message); }

bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// strtod in the C locale whatever the program's locale, so a number reads the same everywhere.
std::optional<double> number(const std::string& token) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    if (token.empty() || cLocale == nullptr) return std::nullopt;
    char* end = nullptr;
    const double value = ::strtod_l(token.c_str(), &end, cLocale);
    // The whole token must be consumed: "12" reads as a number, while "12x" stops early and is
    // refused.
    if (end != token.c_str() + token.size()) return std::nullopt;
    return value;
}

const Value* firstMember(const Value& object, std::string_view key) {
    for (const Member& member : object.members)
        if (member.key == key) return &member.value;
    return nullptr;
}

// The "data" object's "cmds" array, or nothing.
Value* commands(Value& data) {
    // Only the first "cmds" member counts; if that one is no array, the result is nothing even
    // when a later "cmds" is an array.
    if (data.kind != Value::Kind::object) return nullptr;
    for (Member& member : data.members)
        if (member.key == "cmds") return member.value.kind == Value::Kind::array ? &member.value : nullptr;
    return nullptr;
}

} // namespace

void Parser::ws() {
    while (i < b.size() && isSpace(b[i])) ++i;
}

Value Parser::value() {
    ws();
    if (i >= b.size()) fail("Not JSON (ends early)");
    if (b[i] == '"') return Value{Value::Kind::string, {}, {}, string()};
    if (b[i] != '[' && b[i] != '{') return bare();
    // The count rises before descending and falls after. A failure throws out of the whole parse,
    // so the count never needs restoring.
    if (++depth_ > maxDepth) fail("Not JSON (too deep)");
    Value nested = b[i] == '[' ? array() : object();
    --depth_;
    return nested;
}

bool Parser::closesAtOnce(char close) {
    ++i;
    ws();
    if (i < b.size() && b[i] == close) {
        ++i;
        return true;
    }
    return false;
}

bool Parser::continues(char close, const char* message) {
    ws();
    if (i >= b.size()) fail("Not JSON (ends early)");
    const char c = b[i++];
    if (c != close && c != ',') fail(message);
    return c == ',';
}

Value Parser::array() {
    Value result{Value::Kind::array, {}, {}, {}};
    if (closesAtOnce(']')) return result;
    do result.items.push_back(value());
    while (continues(']', "Not JSON (array)"));
    return result;
}

Value Parser::object() {
    Value result{Value::Kind::object, {}, {}, {}};
    if (closesAtOnce('}')) return result;
    do {
        ws();
        Value key = value();
        if (key.kind != Value::Kind::string) fail("Not JSON (key)");
        ws();
        if (i >= b.size() || b[i] != ':') fail("Not JSON (:)");
        ++i;
        result.members.push_back({std::move(key.text), value()});
    } while (continues('}', "Not JSON (object)"));
    return result;
}

Value Parser::bare() {
    const std::size_t start = i;
    while (i < b.size() && !isSpace(b[i]) && b[i] != ',' && b[i] != ']' && b[i] != '}') ++i;
    std::string token = Unicode::repairUTF8(b.substr(start, i - start));
    static const std::set<std::string, std::less<>> words = {"true", "false", "null", "NaN", "Infinity", "-Infinity"};
    // The token is kept only if it is one of the words or strtod reads all of it. The text itself
    // is stored, so "1.50" is written back as "1.50", not reformatted.
    if (token.empty() || (!words.contains(token) && !number(token))) fail("Not JSON (value)");
    return Value{Value::Kind::raw, {}, {}, std::move(token)};
}

std::uint32_t Parser::hex4() {
    if (b.size() - i < 4) fail("Not JSON (\\u)");
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const char c = b[i + k];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            fail("Not JSON (\\u)");
        // Digits are read most significant first: "00e9" gives 14*16+9 = 0xE9.
        unit = unit * 16 + digit;
    }
    i += 4;
    return unit;
}

std::string Parser::string() {
    std::string text;
    std::string raw; // bytes taken as they are, decoded together
    auto flush = [&] {
        text += Unicode::repairUTF8(raw);
        raw.clear();
    };
    ++i;
    for (;;) {
        if (i >= b.size()) fail("Not JSON (string)");
        const char c = b[i++];
        if (c == '"') break;
        if (c != '\\') {
            raw += c;
            continue;
        }
        if (i >= b.size()) fail("Not JSON (string)");
        const char e = b[i++];
        if (const char control = JsonEscapes::control(e)) {
            raw += control;
            continue;
        }
        switch (e) {
        case 'u': {
            flush();
            std::uint32_t unit = hex4();
            if (unit >= 0xD800 && unit <= 0xDBFF && b.size() - i >= 6 && b[i] == '\\' && b[i + 1] == 'u') {
                const std::size_t second = i;
                i += 2;
                const std::uint32_t low = hex4();
                if (low >= 0xDC00 && low <= 0xDFFF)
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                else
                    i = second; // not a pair: the high half alone, the next escape read on its own
            }
            Utf8::append(text, unit);
            break;
        }
        default: raw += e; break;
        }
    }
    flush();
    return text;
}

Value root(std::string_view contents) {
    Parser parser(contents);
    Value top = parser.value();
    parser.ws();
    if (parser.i != contents.size()) fail("Not JSON (extra text)");
    if (top.kind != Value::Kind::object) fail("Not a xonsh history file");
    const Value* data = firstMember(top, "data");
    if (data == nullptr || firstMember(top, "locs") == nullptr) fail("Not a xonsh lazy JSON file");
    // Returns a copy of the first "data" member; "locs" only has to exist.
    return *data;
}

std::vector<HistoryEntry> entries(std::string_view contents) {
    Value data = root(contents);
    if (data.kind != Value::Kind::object) fail("Not a xonsh history file");
    const Value* cmds = firstMember(data, "cmds");
    if (cmds == nullptr || cmds->kind != Value::Kind::array) fail("Not a xonsh history file (no cmds)");
    std::vector<HistoryEntry> read;
    for (std::size_t k = 0; k < cmds->items.size(); ++k) {
        const Value& command = cmds->items[k];
        // Every element yields an entry, even one that is not an object, so rowid k is always the
        // index that without erases.
        HistoryEntry entry{{}, {0, 0}, static_cast<std::int64_t>(k), {}};
        if (command.kind == Value::Kind::object) {
            if (const Value* inp = firstMember(command, "inp"); inp && inp->kind == Value::Kind::string) {
                entry.text = inp->text;
                // One trailing newline is dropped, so "ls\n" becomes "ls", unless it is part of
                // "\r\n", which is kept whole.
                if (entry.text.ends_with('\n') && !entry.text.ends_with("\r\n")) entry.text.pop_back();
            }
            if (const Value* ts = firstMember(command, "ts");
                ts && ts->kind == Value::Kind::array && !ts->items.empty() && ts->items[0].kind == Value::Kind::raw)
                if (auto seconds = number(ts->items[0].text)) entry.date = EpochSeconds::toDate(*seconds);
        }
        read.push_back(std::move(entry));
    }
    return read;
}

std::string without(const std::vector<std::int64_t>& positions, std::string_view contents) {
    Value data = root(contents);
    Value* cmds = commands(data);
    if (cmds == nullptr) fail("Not a xonsh history file");
    // The set collapses duplicates and erases from the highest position down, so the lower
    // positions still point at the same commands: {1, 3} on five items erases 3, then 1, leaving
    // three.
    const std::set<std::int64_t, std::greater<>> descending(positions.begin(), positions.end());
    for (std::int64_t position : descending)
        if (position >= 0 && static_cast<std::size_t>(position) < cmds->items.size())
            cmds->items.erase(cmds->items.begin() + position);
    const std::size_t left = cmds->items.size();
    std::string written = dumps(data);
    // The rewritten file is parsed again through entries. Any count other than the number of
    // remaining commands throws, so no unchecked text is returned.
    if (entries(written).size() != left) fail("xonsh file check failed");
    return written;
}

} // namespace mulvo::XonshJSON
