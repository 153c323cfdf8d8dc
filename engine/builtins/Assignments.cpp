#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Builtins.h"
#include "engine/ByteRuns.h"
#include "engine/LastAnswer.h"
#include "engine/builtins/AssignmentSyntax.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

using Setting::isBlank;
using Setting::isNameByte;
using Setting::isQuote;
using Setting::Name;
using Setting::Operator;

constexpr std::array<TextMarker, 7> assignmentWords = {TextMarker::key,  TextMarker::secret, TextMarker::token,
                                                       TextMarker::pass, TextMarker::pw,     TextMarker::cred,
                                                       TextMarker::auth};
constexpr std::size_t maxNameBytesBefore = 64;
constexpr std::size_t maxNameBytes = 80;
constexpr std::size_t maxValueBytes = 256;
constexpr std::size_t maxQuoteDistance = 258;

struct Value {
    std::size_t start;
    std::size_t end;
    bool quoted;
};

// The bytes that end a name, for the walk forwards from its keyword, eight
// bytes a step: the names in a line of tokens run on for tens of bytes.
constexpr std::array<bool, 256> nameEnds = [] {
    std::array<bool, 256> ends = Setting::nameBytes;
    for (bool& end : ends) end = !end;
    return ends;
}();

// The name around the keyword at k, unless it is no assignable name.
std::optional<Name> nameAround(std::string_view bytes, std::size_t k, std::size_t wordLength,
                               std::vector<bool>& examined) {
    const std::size_t n = bytes.size();
    std::size_t s = k;
    while (s > 0 && k - s < maxNameBytesBefore && isNameByte(static_cast<unsigned char>(bytes[s - 1]))) --s;
    const std::size_t e = firstStop(nameEnds, bytes, k + wordLength, std::min(n, s + maxNameBytes));
    if (examined[s]) return std::nullopt;
    examined[s] = true;
    // $NAME, ${NAME...}: a reference to a variable.
    const bool variable = s > 0 && (bytes[s - 1] == '$' || (s > 1 && bytes[s - 1] == '{' && bytes[s - 2] == '$'));
    std::size_t hyphens = 0;
    while (s + hyphens < e && bytes[s + hyphens] == '-') ++hyphens;
    if (s + hyphens == e || hyphens > 2) return std::nullopt;
    if (isAsciiDigit(static_cast<unsigned char>(bytes[s + hyphens]))) return std::nullopt;
    const bool flag = hyphens > 0;
    if (flag && s > 0 && bytes[s - 1] != '\t' && bytes[s - 1] != '\n' && bytes[s - 1] != ' ') return std::nullopt;
    if (variable && flag) return std::nullopt;
    return Name{s + hyphens, e, flag, variable, e >= n};
}

// The text of <name>value</name> up to its closing tag, on one line; the tag
// is the name's own unless an attribute gave the name.
std::optional<Value> elementText(std::string_view text, std::string_view lower, const Name& name, std::size_t from) {
    const std::size_t limit = std::min(text.size(), from + maxValueBytes);
    std::size_t end = from;
    while (end < limit && text[end] != '<' && text[end] != '\n' && text[end] != '\r') ++end;
    if (end == from || end >= text.size() || text[end] != '<' || lower.substr(end + 1, 1) != "/") return std::nullopt;
    if (isAttributeValue(lower, name)) return Value{from, end, true};
    const std::string_view tag = lower.substr(name.start, name.end - name.start);
    if (lower.substr(end + 2, tag.size()) != tag || lower.substr(end + 2 + tag.size(), 1) != ">") return std::nullopt;
    return Value{from, end, true};
}

// Bytes that end an unquoted value, for options and for assignments.
struct ValueEndBytes {
    std::array<bool, 256> flag{};
    std::array<bool, 256> assignment{};
    constexpr ValueEndBytes() {
        for (int c = 0; c < 0x21; ++c) flag[c] = assignment[c] = true;
        for (unsigned char c : std::string_view("\"';`")) flag[c] = assignment[c] = true;
        for (unsigned char c : std::string_view("&|")) flag[c] = true;
        for (unsigned char c : std::string_view("),<>]}&")) assignment[c] = true;
    }
};
constexpr ValueEndBytes valueEnds;

// Where an unquoted value stops. The values of a text that repeats itself overlap,
// so the stretch last seen to hold no end byte is remembered (one per table), and
// each byte is looked at about once instead of once per value over it.
class ValueEnds {
public:
    std::size_t end(std::string_view text, std::size_t from, std::size_t limit, bool flag) {
        Clear& clear = flag ? flag_ : assignment_;
        const std::array<bool, 256>& ends = flag ? valueEnds.flag : valueEnds.assignment;
        const bool known = clear.start <= from && from < clear.end;
        std::size_t at = known ? clear.end : from;
        at = firstStop(ends, text, at, limit);
        clear = {known ? clear.start : from, at};
        return std::min(at, limit);
    }

private:
    struct Clear {
        std::size_t start = 0, end = 0; // [start, end) holds no end byte
    };
    Clear flag_, assignment_;
};

std::optional<Value> quotedAt(std::string_view text, std::size_t from, bool backtick) {
    const std::size_t n = text.size();
    const char c = text[from];
    if (!(isQuote(c) || (backtick && c == '`'))) return std::nullopt;
    const std::size_t limit = std::min(n, from + 1 + maxQuoteDistance);
    for (std::size_t i = from + 1; i < limit; ++i) {
        if (text[i] == '\n' || text[i] == '\r') return std::nullopt;
        if (text[i] != c) continue;
        if (i == from + 1) return std::nullopt;
        return Value{from + 1, i, true};
    }
    return std::nullopt;
}

// An '&' that starts the next parameter of a query or form: &name=.
bool startsParameter(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    while (i < text.size() &&
           (isNameByte(static_cast<unsigned char>(text[i])) || isAsciiUpper(static_cast<unsigned char>(text[i]))))
        ++i;
    return i > at + 1 && i < text.size() && text[i] == '=';
}

// A string literal's prefix: @"..." (C#, Objective-C), r"..." b"..." f"..." (Python), L"..." (C++).
bool isStringPrefix(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && isQuote(text[at + 1]) &&
           std::string_view("@rRbBuUfFL").find(text[at]) != std::string_view::npos;
}

std::optional<Value> valueAt(std::string_view text, std::size_t from, bool flag, ValueEnds& valueEnd) {
    const std::size_t n = text.size();
    while (from < n && isBlank(static_cast<unsigned char>(text[from]))) ++from;
    if (from >= n) return std::nullopt;
    if (!flag && isStringPrefix(text, from)) ++from;
    const char c = text[from];
    if (isQuote(c) || (!flag && c == '`')) return quotedAt(text, from, !flag);
    std::size_t end = valueEnd.end(text, from, std::min(n, from + maxValueBytes), flag);
    // '&' ends a value only where the next parameter starts: keys hold it too.
    while (end < n && text[end] == '&' && !startsParameter(text, end)) {
        end = valueEnd.end(text, end + 1, std::min(n, from + maxValueBytes), flag);
    }
    // A cut value ends between two scalars.
    while (end > from && end < n && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == from) return std::nullopt;
    return Value{from, end, false};
}

bool isBlockIndicator(std::string_view value) {
    return value == "|" || value == ">" || value == "|-" || value == ">-" || value == "|+" || value == ">+";
}

std::size_t indentOf(std::string_view text, std::size_t lineStart) {
    std::size_t i = lineStart;
    while (i < text.size() && isBlank(static_cast<unsigned char>(text[i]))) ++i;
    return i - lineStart;
}

// The value of a YAML or JSON key written alone on its line, on the next line:
// `password:` then `  S3cret`, `"token":` then `"..."`, or a block scalar
// (`key: |`). Never another setting, a list or a mapping.
std::optional<Value> nextLineValue(std::string_view text, std::size_t keyLineStart, std::size_t from) {
    const std::size_t n = text.size();
    std::size_t i = from;
    while (i < n && isBlank(static_cast<unsigned char>(text[i]))) ++i;
    if (i < n && (text[i] == '|' || text[i] == '>')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
        while (i < n && isBlank(static_cast<unsigned char>(text[i]))) ++i;
    }
    if (i < n && text[i] == '\r') ++i;
    if (i >= n || text[i] != '\n') return std::nullopt;
    const std::size_t lineStart = i + 1;
    const std::size_t start = lineStart + indentOf(text, lineStart);
    if (start >= n) return std::nullopt;
    std::size_t lineEnd = text.find('\n', start);
    if (lineEnd == std::string_view::npos) lineEnd = n;
    std::size_t end = lineEnd;
    while (end > start && (isBlank(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '\r')) --end;
    if (isQuote(text[start])) {
        const std::optional<Value> quoted = quotedAt(text, start, false);
        if (!quoted) return std::nullopt;
        std::size_t after = quoted->end + 1;
        while (after < end && (isBlank(static_cast<unsigned char>(text[after])) || text[after] == ',')) ++after;
        return after == end ? quoted : std::nullopt;
    }
    // An unquoted value must be indented under its key.
    if (indentOf(text, lineStart) <= indentOf(text, keyLineStart)) return std::nullopt;
    if (std::string_view("-#{[&*!%@|>").find(text[start]) != std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(start, end - start);
    if (line.find(": ") != std::string_view::npos || line.ends_with(':') || line.find(' ') != std::string_view::npos)
        return std::nullopt;
    return Value{start, end, false};
}

// NAME=value at the start of a line (after `export`), as shells and .env files
// write it: the value is literal text however it reads, never a reference.
// Read back from the name: only blanks and one `export` may come before it.
bool isShellAssignment(std::string_view bytes, const Name& name) {
    if (name.end + 1 >= bytes.size() || bytes[name.end] != '=' ||
        isBlank(static_cast<unsigned char>(bytes[name.end + 1])))
        return false;
    const auto blanksBefore = [&](std::size_t at) {
        while (at > 0 && isBlank(static_cast<unsigned char>(bytes[at - 1]))) --at;
        return at;
    };
    const auto startsLine = [&](std::size_t at) { return at == 0 || bytes[at - 1] == '\n'; };
    constexpr std::string_view command = "export";
    const std::size_t before = blanksBefore(name.start);
    if (startsLine(before)) return true;
    return before >= command.size() && bytes.substr(before - command.size(), command.size()) == command &&
           startsLine(blanksBefore(before - command.size()));
}

// The kinds of the names last asked about, a few of them: a text of settings
// names the same few again and again, one after another or in turn.
class RecentKinds {
public:
    struct Kind {
        std::string_view name; // a view into the text, which outlives it
        std::optional<std::string> kind;
        std::optional<Found::Name> found; // the kind's name in `found`, once added
    };
    // The name's kind when it is among those kept.
    Kind* known(std::string_view name) {
        for (std::size_t i = 0; i < size_; ++i)
            if (kinds_[i].name == name) return &kinds_[i];
        return nullptr;
    }
    Kind& of(std::string_view name) {
        if (Kind* kind = known(name)) return *kind;
        Kind& made = kinds_[next_];
        next_ = (next_ + 1) % kinds_.size();
        size_ = std::min(size_ + 1, kinds_.size());
        made = {name, secretWord(name), std::nullopt};
        return made;
    }

private:
    std::array<Kind, 4> kinds_;
    std::size_t next_ = 0, size_ = 0;
};

} // namespace

void assignments(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.mayHoldAny(markerBits(assignmentWords))) return;
    std::vector<bool> examined; // made on the first keyword found: most texts have none
    // Keyed by views into the text, which outlives them: copies cost a string's
    // work at each setting, and held the value.
    RecentKinds kinds;
    std::optional<Found::Name> assignmentName;
    // The kind is the name's (secretWord): the name in the key stands for it.
    LastAnswer<bool, std::string_view, std::string_view, bool, bool> verdicts;
    ValueEnds valueEnd;
    std::string_view bytes; // the lower-cased text, asked for once a keyword is found
    // Found in one walk, read a word at a time: the keyword of a name read
    // first decides where the name is taken to start and end.
    std::array<std::vector<std::size_t>, assignmentWords.size()> keywords;
    lower.findEach(assignmentWords, keywords);
    for (std::size_t w = 0; w < assignmentWords.size(); ++w) {
        const std::size_t wordLength = textOf(assignmentWords[w]).size();
        for (const std::size_t k : keywords[w]) {
            if (examined.empty()) {
                examined.assign(lower.size() + 1, false);
                bytes = lower.bytes();
            }
            const std::optional<Name> name = nameAround(bytes, k, wordLength, examined);
            // Options are the command reader's.
            if (!name || name->flag) continue;
            const std::string_view nameText = text.substr(name->start, name->end - name->start);
            // A name already known to say nothing (Authorization in a line of
            // headers) needs no value.
            if (const RecentKinds::Kind* kind = kinds.known(nameText); kind && !kind->kind) continue;
            // The cheap tests of the text first: what the name says is only asked
            // of a name that has a value ($PWD in a path has none).
            const std::optional<Operator> op = Setting::valueStartInline(bytes, *name);
            if (!op) continue;
            std::optional<Value> value = op->element ? elementText(text, bytes, *name, op->valueFrom)
                                                     : valueAt(text, op->valueFrom, false, valueEnd);
            if (op->colon && (!value || isBlockIndicator(slice(text, {value->start, value->end}))))
                value = nextLineValue(text, lower.line(name->start).start, op->valueFrom);
            if (!value || (op->quotedOnly && !value->quoted)) continue;
            // "$" before a name is a reference ($PASSWORD in a shell line) unless
            // a quoted literal is assigned to it.
            if (name->variable && !(value->quoted && bytes[op->valueFrom - 1] == '=')) continue;
            const std::optional<TextRange> range = utf8Range(value->start, value->end, text);
            if (!range) continue;
            RecentKinds::Kind& kind = kinds.of(nameText);
            if (!kind.kind) continue;
            const std::string_view valueText = slice(text, *range);
            const bool literal = value->quoted || isShellAssignment(bytes, *name);
            const bool accepted = verdicts.get(std::tuple{valueText, nameText, literal, name->flag}, [&] {
                return isValue(valueText, nameText, literal, name->flag, *kind.kind);
            });
            if (!accepted) continue;
            // Options went to the command reader above: every finding here is an assignment.
            if (!kind.found) kind.found = found.name(*kind.kind);
            if (!assignmentName) assignmentName = found.name("mulvo.assignment");
            found.add(*kind.found, *assignmentName, *range, 2);
        }
    }
}

} // namespace mulvo::Builtins
