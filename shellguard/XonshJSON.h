#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shellguard/HistoryEntry.h"

// xonsh's JSON history: one file per session in its lazy form, a top-level
// object whose "locs" point at an "index" of the offset and size of every value
// inside "data". The commands are data's "cmds" array.
//
// Reading keeps members in file order and bare values (numbers, true, NaN...)
// as their exact text; writing keeps that text, sorts members by key and lays
// the file out as xonsh does, with a fresh index, so xonsh's own lazy reader
// finds every value again. Every failure is HistoryParseError::unsafe, raised
// before any new contents exist.
namespace mulvo::XonshJSON {

struct Member;

struct Value {
    enum class Kind { object, array, string, raw };

    Kind kind = Kind::raw;
    std::vector<Member> members; // object, in file order; duplicate keys kept
    std::vector<Value> items;    // array
    std::string text;            // string: unescaped; raw: the exact source text

    bool operator==(const Value&) const;
};

struct Member {
    std::string key;
    Value value;

    bool operator==(const Member&) const = default;
};

// A cursor over a file's bytes. Nesting deeper than maxDepth is refused, so a
// hostile file cannot exhaust the stack.
class Parser {
public:
    static constexpr int maxDepth = 512;

    explicit Parser(std::string_view bytes) : b(bytes) {}

    Value value();
    // At an opening quote: the string's text.
    std::string string();
    // Exactly four hexadecimal digits: one UTF-16 code unit.
    std::uint32_t hex4();
    void ws();

    const std::string_view b;
    std::size_t i = 0;

private:
    Value array();
    Value object();
    Value bare();
    // After an opening bracket: true when the closing one follows at once.
    bool closesAtOnce(char close);
    // After an item: true for a comma, false for the closing bracket.
    bool continues(char close, const char* message);

    int depth_ = 0;
};

// The value of the top-level "data" member.
Value root(std::string_view contents);
// One entry per element of "cmds": the "inp" text, rowid the position, date the first "ts".
std::vector<HistoryEntry> entries(std::string_view contents);
// The file without the commands at the given positions (out-of-range ones ignored).
std::string without(const std::vector<std::int64_t>& positions, std::string_view contents);
// A whole lazy JSON file around the "data" value.
std::string dumps(const Value& data);
// A string as xonsh's JSON library writes it: pure ASCII, \uXXXX for the rest.
std::string pyString(std::string_view text);

} // namespace mulvo::XonshJSON
