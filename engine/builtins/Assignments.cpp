#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Builtins.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constexpr std::array<TextMarker, 6> assignmentWords = {TextMarker::key,  TextMarker::secret, TextMarker::token,
                                                       TextMarker::pass, TextMarker::pw,     TextMarker::cred};
constexpr std::size_t maxNameBytesBefore = 64;
constexpr std::size_t maxNameBytes = 80;
constexpr std::size_t maxValueBytes = 256;
constexpr std::size_t maxQuoteDistance = 258;

bool isNameByte(unsigned char c) { return isAsciiLower(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_'; }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

struct Name {
    std::size_t start; // after any leading hyphens
    std::size_t end;
    bool flag;       // a command-line option: one or two hyphens
    bool variable;   // written with "$": $dbpass = '...' in PHP or Perl
    bool reachesEnd; // the name runs to the end of the text
};

struct Value {
    std::size_t start;
    std::size_t end;
    bool quoted;
};

// The name around the keyword at k, unless it is no assignable name.
std::optional<Name> nameAround(const Lower& lower, std::size_t k, std::size_t wordLength, std::vector<bool>& examined) {
    const std::string_view bytes = lower.bytes();
    const std::size_t n = bytes.size();
    std::size_t s = k;
    while (s > 0 && k - s < maxNameBytesBefore && isNameByte(static_cast<unsigned char>(bytes[s - 1]))) --s;
    std::size_t e = k + wordLength;
    while (e < n && e < s + maxNameBytes && isNameByte(static_cast<unsigned char>(bytes[e]))) ++e;
    if (examined[s]) return std::nullopt;
    examined[s] = true;
    const bool variable = s > 0 && bytes[s - 1] == '$';
    std::size_t hyphens = 0;
    while (s + hyphens < e && bytes[s + hyphens] == '-') ++hyphens;
    if (s + hyphens == e || hyphens > 2) return std::nullopt;
    if (isAsciiDigit(static_cast<unsigned char>(bytes[s + hyphens]))) return std::nullopt;
    const bool flag = hyphens > 0;
    if (flag && s > 0 && bytes[s - 1] != '\t' && bytes[s - 1] != '\n' && bytes[s - 1] != ' ') return std::nullopt;
    if (variable && flag) return std::nullopt;
    return Name{s + hyphens, e, flag, variable, e >= n};
}

// Where the value starts after the operator (=, :, :=, =>, ?=; a blank or = for options).
std::optional<std::size_t> valueStart(std::string_view bytes, const Name& name) {
    const std::size_t n = bytes.size();
    std::size_t p = name.end;
    if (!name.reachesEnd && !name.flag && (bytes[p] == '"' || bytes[p] == '\'')) ++p; // quoted keys (JSON)
    if (p >= n) return std::nullopt;
    std::size_t q = p;
    while (q < n && isBlank(static_cast<unsigned char>(bytes[q]))) ++q;
    if (q >= n) return std::nullopt;
    const auto next = [&](std::size_t offset) { return q + offset < n ? bytes[q + offset] : '\0'; };
    if (name.flag) {
        if (bytes[q] == '=') return q + 1;
        if (q > p) return q;
        return std::nullopt;
    }
    switch (bytes[q]) {
    case '=': return next(1) == '>' ? q + 2 : q + 1;
    case ':':
        if (next(1) == '=') return q + 2;
        if (next(1) == '/' && next(2) == '/') return std::nullopt; // an address, not an assignment
        return q + 1;
    case '?':
        if (next(1) == '=') return q + 2;
        return std::nullopt;
    default: return std::nullopt;
    }
}

// Bytes that end an unquoted value, for options and for assignments.
struct ValueEndBytes {
    std::array<bool, 256> flag{};
    std::array<bool, 256> assignment{};
    constexpr ValueEndBytes() {
        for (int c = 0; c < 0x21; ++c) flag[c] = assignment[c] = true;
        for (unsigned char c : std::string_view("\"';`")) flag[c] = assignment[c] = true;
        for (unsigned char c : std::string_view("&|")) flag[c] = true;
        for (unsigned char c : std::string_view("),<>]}")) assignment[c] = true;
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
        while (at < limit && !ends[static_cast<unsigned char>(text[at])]) ++at;
        clear = {known ? clear.start : from, at};
        return std::min(at, limit);
    }

private:
    struct Clear {
        std::size_t start = 0, end = 0; // [start, end) holds no end byte
    };
    Clear flag_, assignment_;
};

std::optional<Value> valueAt(std::string_view text, std::size_t from, bool flag, ValueEnds& valueEnd) {
    const std::size_t n = text.size();
    while (from < n && isBlank(static_cast<unsigned char>(text[from]))) ++from;
    if (from >= n) return std::nullopt;
    const char c = text[from];
    if (c == '"' || c == '\'' || (!flag && c == '`')) {
        const std::size_t limit = std::min(n, from + 1 + maxQuoteDistance);
        for (std::size_t i = from + 1; i < limit; ++i) {
            if (text[i] == '\n' || text[i] == '\r') return std::nullopt;
            if (text[i] != c) continue;
            if (i == from + 1) return std::nullopt;
            return Value{from + 1, i, true};
        }
        return std::nullopt;
    }
    std::size_t end = valueEnd.end(text, from, std::min(n, from + maxValueBytes), flag);
    // A cut value ends between two scalars.
    while (end > from && end < n && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == from) return std::nullopt;
    return Value{from, end, false};
}

// The last answer of a pure function and what it was asked: a text that repeats
// itself asks the same question again and again.
template <typename Result, typename... Keys>
class LastAnswer {
public:
    template <typename Key, typename Compute>
    const Result& get(const Key& key, Compute compute) {
        if (!known_ || !(key_ == key)) {
            key_ = key;
            answer_ = compute();
            known_ = true;
        }
        return answer_;
    }

private:
    bool known_ = false;
    std::tuple<Keys...> key_;
    Result answer_{};
};

} // namespace

void assignments(std::string_view text, const Lower& lower, Found& found) {
    if (!lower.mayHoldAny(markerBits(assignmentWords))) return;
    std::vector<bool> examined; // made on the first keyword found: most texts have none
    LastAnswer<std::optional<std::string>, std::string> kinds;
    LastAnswer<bool, std::string, std::string, bool, bool, std::string> verdicts;
    ValueEnds valueEnd;
    for (TextMarker word : assignmentWords) {
        const std::size_t wordLength = textOf(word).size();
        for (std::optional<std::size_t> k = lower.find(word, 0); k; k = lower.find(word, *k + wordLength)) {
            if (examined.empty()) examined.assign(lower.size() + 1, false);
            const std::optional<Name> name = nameAround(lower, *k, wordLength, examined);
            if (!name) continue;
            // The cheap tests of the text first: what the name says is only asked
            // of a name that has a value ($PWD in a path has none).
            const std::optional<std::size_t> start = valueStart(lower.bytes(), *name);
            if (!start) continue;
            const std::optional<Value> value = valueAt(text, *start, name->flag, valueEnd);
            if (!value) continue;
            // "$" before a name is a reference ($PASSWORD in a shell line) unless
            // a quoted literal is assigned to it.
            if (name->variable && !(value->quoted && lower.bytes()[*start - 1] == '=')) continue;
            const std::optional<TextRange> range = utf8Range(value->start, value->end, text);
            if (!range) continue;
            const std::string_view nameText = text.substr(name->start, name->end - name->start);
            const std::optional<std::string>& kind =
                kinds.get(std::tuple{nameText}, [&] { return secretWord(nameText); });
            if (!kind) continue;
            const std::string_view valueText = slice(text, *range);
            const bool accepted =
                verdicts.get(std::tuple{valueText, nameText, value->quoted, name->flag, std::string_view(*kind)},
                             [&] { return isValue(valueText, nameText, value->quoted, name->flag, *kind); });
            if (!accepted) continue;
            found.add(*kind, name->flag ? "mulvo.flag" : "mulvo.assignment", *range, 2);
        }
    }
}

} // namespace mulvo::Builtins
