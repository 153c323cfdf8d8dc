#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Unicode.h"
#include "engine/ByteRuns.h"
#include "engine/Placeholder.h"
#include "engine/SecretScanner.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constinit const LazyPattern dottedName{R"(^\$?[A-Za-z_][A-Za-z0-9_]*[?!]?(\.[A-Za-z_][A-Za-z0-9_]*[?!]?)+$)"};

// Blanks, a call's or a subscript's opening, the ':' of "://", and the bytes
// after which a value's characters are no longer its bytes: CR and all above ASCII.
constexpr std::array<bool, 256> firstWalkStops = [] {
    std::array<bool, 256> stops = byteTable(" \t([:\r");
    for (std::size_t byte = 0x80; byte < stops.size(); ++byte) stops[byte] = true;
    return stops;
}();

// What one walk over a value tells, eight bytes a step: a search for each byte cost a call each.
struct FirstWalk {
    bool ruledOut = false;  // words apart, a path, a call or an address
    bool plainBytes = true; // ASCII without a CR: each byte is a character
};

// `mayStop`: the value holds a byte the walk stops at, which most values lack.
FirstWalk firstWalk(std::string_view value, bool mayStop) {
    FirstWalk walk;
    if (value.empty()) return walk;
    walk.ruledOut = value[0] == '/' || value[0] == '~' || value[0] == '\\' || value.starts_with("./") ||
                    value.starts_with("../") || value.ends_with(')');
    if (!mayStop) return walk;
    for (std::size_t at = firstStop(firstWalkStops, value, 0, value.size()); at < value.size() && !walk.ruledOut;
         at = firstStop(firstWalkStops, value, at + 1, value.size())) {
        const char c = value[at];
        if (c == '\r' || static_cast<unsigned char>(c) >= 0x80)
            walk.plainBytes = false;
        else
            walk.ruledOut = c != ':' || value.substr(at, 3) == "://";
    }
    return walk;
}

// A value's characters: its bytes when it is ASCII without a CR (each byte is
// then one character), else its grapheme clusters. Most values are ASCII, and
// a vector of clusters cost more than the tests that read it.
class Characters {
public:
    // `bytes` when the value is ASCII without a CR.
    Characters(std::string_view value, bool bytes) : value_(value), bytes_(bytes) {
        if (!bytes_) clusters_ = Unicode::graphemes(value);
    }
    bool bytes() const { return bytes_; }
    std::size_t size() const { return bytes_ ? value_.size() : clusters_.size(); }
    std::string_view operator[](std::size_t i) const { return bytes_ ? value_.substr(i, 1) : clusters_[i]; }

private:
    std::string_view value_;
    bool bytes_;
    std::vector<std::string_view> clusters_;
};

// The character tests, an ASCII byte's inline: they run on every character of every value.
bool isAsciiByte(std::string_view character) {
    return character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80;
}
bool numeric(std::string_view character) {
    return isAsciiByte(character) ? isAsciiDigit(static_cast<unsigned char>(character[0]))
                                  : Unicode::isNumeric(character);
}
bool letter(std::string_view character) {
    return isAsciiByte(character) ? isAsciiLetter(static_cast<unsigned char>(character[0])) : isLetter(character);
}
bool letterOrNumber(std::string_view character) {
    if (!isAsciiByte(character)) return isLetterOrNumber(character);
    const auto c = static_cast<unsigned char>(character[0]);
    return isAsciiLetter(c) || isAsciiDigit(c);
}

bool equalCaseless(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return isAsciiUpper(static_cast<unsigned char>(c)) ? static_cast<char>(c + 0x20) : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether the value, lower-cased, names a key file or is its own name,
// lower-cased. ASCII is compared in place.
bool namesFileOrItself(std::string_view value, std::string_view name, bool ascii) {
    static constexpr std::array<std::string_view, 3> files = {".pem", ".key", ".json"};
    if (ascii && Unicode::isASCII(name)) {
        // Each file's suffix starts with its dot, which most values lack where it would stand.
        return equalCaseless(value, name) || std::any_of(files.begin(), files.end(), [&](std::string_view file) {
                   const std::size_t at = value.size() - file.size();
                   return value.size() >= file.size() && value[at] == '.' && equalCaseless(value.substr(at), file);
               });
    }
    const std::string lowered = Unicode::lower(value); // not kept between calls: it may hold a key
    return lowered == Unicode::lower(name) ||
           std::any_of(files.begin(), files.end(), [&](std::string_view file) { return lowered.ends_with(file); });
}

// What each byte is, as bits of one table: a value's bytes are read with a
// lookup each, their kinds or'ed, instead of a test for each kind.
constexpr unsigned digitByte = 1; // the lowest bit: a sum of kinds & digitByte counts the digits
constexpr unsigned lowerByte = 2;
constexpr unsigned upperByte = 4;
constexpr unsigned symbolByte = 8; // a symbol a password is put together with
constexpr unsigned plusByte = 16;
constexpr unsigned otherByte = 32; // neither a letter nor _ . -
constexpr unsigned stopByte = 64;  // one the first walk stops at
constexpr std::array<std::uint8_t, 256> byteKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    const std::array<bool, 256> symbols = byteTable("!#$%&*?^~");
    for (unsigned c = 0; c < kinds.size(); ++c) {
        const bool digit = c >= '0' && c <= '9', lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
        unsigned kind = digit ? digitByte : 0U;
        kind |= lower ? lowerByte : 0U;
        kind |= upper ? upperByte : 0U;
        kind |= symbols[c] ? symbolByte : 0U;
        kind |= c == '+' ? plusByte : 0U;
        kind |= lower || upper || c == '_' || c == '.' || c == '-' ? 0U : otherByte;
        kind |= firstWalkStops[c] ? stopByte : 0U;
        kinds[c] = static_cast<std::uint8_t>(kind);
    }
    return kinds;
}();

// What a value's bytes hold, read in one pass: the tests below ask about every
// byte, and each walked the value on its own.
struct ByteKinds {
    bool letterOrDigit = false;
    bool onlyDigits = true;
    bool lower = false;
    bool upper = false;
    bool symbol = false; // a password's symbol after the first byte
    bool plus = false;
    std::size_t digits = 0;
    bool otherBeforeLast = false; // a byte neither a letter nor _ . - before the last
    bool lastOther = false;       // the last byte is such a byte
    bool stops = false;           // a byte the first walk stops at

    explicit ByteKinds(std::string_view value) {
        if (value.empty()) return;
        const auto kindAt = [&](std::size_t i) -> unsigned { return byteKinds[static_cast<unsigned char>(value[i])]; };
        // The first and the last byte apart: a symbol counts after the first,
        // and an identifier may end in ? or !.
        const std::size_t end = value.size() - 1;
        unsigned middle = 0, all = digitByte;
        for (std::size_t i = 1; i < end; ++i) {
            const unsigned kind = kindAt(i);
            middle |= kind;
            all &= kind;
            digits += kind & digitByte;
        }
        const unsigned first = kindAt(0), last = kindAt(end);
        const unsigned any = first | middle | last;
        const unsigned after = end > 0 ? middle | last : 0;   // the bytes after the first
        const unsigned before = end > 0 ? first | middle : 0; // the bytes before the last
        all &= first & last;
        digits += (first & digitByte) + (end > 0 ? last & digitByte : 0);
        letterOrDigit = (any & (digitByte | lowerByte | upperByte)) != 0;
        onlyDigits = (all & digitByte) != 0;
        lower = (any & lowerByte) != 0;
        upper = (any & upperByte) != 0;
        symbol = (after & symbolByte) != 0;
        plus = (any & plusByte) != 0;
        otherBeforeLast = (before & otherByte) != 0;
        lastOther = (last & otherByte) != 0;
        stops = (any & stopByte) != 0;
    }
};

// A run of letters (a word, an identifier) counts only when long and random.
// An ASCII value's characters are its bytes, which `kinds` has read.
bool passesIdentifierTest(std::string_view value, const Characters& characters, const ByteKinds& kinds) {
    bool anyNumeric = characters.bytes() && kinds.digits > 0;
    if (!characters.bytes())
        for (std::size_t i = 0; i < characters.size(); ++i) anyNumeric = anyNumeric || numeric(characters[i]);
    if (anyNumeric) return true;
    std::size_t count = characters.size();
    std::string_view v = value;
    if (v.ends_with('?') || v.ends_with('!')) {
        v.remove_suffix(1);
        --count;
    }
    if (characters.bytes()) {
        if (kinds.otherBeforeLast || (v.size() == value.size() && kinds.lastOther)) return true;
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view c = characters[i];
            if (!(c == "_" || c == "." || c == "-" || letter(c))) return true;
        }
    }
    return count >= 20 && SecretScanner::entropy(v) >= 3.8 && !contains(v, ".") && wordFraction(v) < 0.65;
}

// Letters with digits and a symbol, or with digits in both cases: a value put
// together as passwords are, however many words it holds (Dr4gon750#phb,
// SuperSecret2024). Identifiers, key names and versions (MyService2, Ctrl+F5)
// have no such symbol and one digit at most, or join key names with "+".
bool composedLikePassword(const ByteKinds& kinds) {
    return kinds.digits > 0 && (kinds.lower || kinds.upper) &&
           (kinds.symbol || (kinds.lower && kinds.upper && kinds.digits >= 2 && !kinds.plus)); // Ctrl+Shift+F11
}

} // namespace

// The tests form one conjunction; the cheap byte tests run first, the entropy after those that read bytes.
bool isValue(std::string_view value, std::string_view name, bool quoted, bool flag, std::string_view kind) {
    if (value.size() < 6) return false; // fewer bytes, fewer characters
    // Its bytes read once: whether the first walk has a byte to stop at, and what the tests below ask.
    const ByteKinds kinds(value);
    const FirstWalk walk = firstWalk(value, kinds.stops);
    if (walk.ruledOut) return false;
    const Characters characters(value, walk.plainBytes);
    const std::size_t count = characters.size();
    if (count < 6 || count > 256) return false;
    const bool password = kind == "Password";
    if (!password && count < 8) return false;
    if (namesFileOrItself(value, name, characters.bytes())) return false;

    bool anyLetterOrNumber = kinds.letterOrDigit;
    bool allNumeric = kinds.onlyDigits;
    if (!characters.bytes()) {
        anyLetterOrNumber = false;
        allNumeric = true;
        for (std::size_t i = 0; i < count; ++i) {
            anyLetterOrNumber = anyLetterOrNumber || letterOrNumber(characters[i]);
            allNumeric = allNumeric && numeric(characters[i]);
        }
    }
    if (!anyLetterOrNumber || (allNumeric && count < 8)) return false;
    if (!passesIdentifierTest(value, characters, kinds)) return false;
    // After the byte tests: a run of letters fails them for far less than its entropy costs.
    if (!password && SecretScanner::entropy(value) < 3.0) return false;
    const bool composed = composedLikePassword(kinds);
    // A dotted name holds a dot; most values hold none, and the search costs more than the test.
    const Pattern* dotted = contains(value, ".") ? dottedName.get() : nullptr;
    if (dotted && dotted->firstMatch(value, 0, value.size()) && !(flag || (quoted && (password || composed))))
        return false;
    if (Placeholder::matches(value)) return false;
    return password || composed || wordFraction(value) < 0.65;
}

} // namespace mulvo::Builtins
