#pragma once
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextRange.h"
#include "engine/Lower.h"
#include "engine/Pattern.h"

// What the built-in detectors share, and the pieces of them that are worth
// testing on their own.
namespace mulvo::Builtins {

// The byte range [start, end) of text as a candidate range: absent unless it is
// non-empty, inside the text and starts and ends between UTF-8 scalars.
std::optional<TextRange> utf8Range(std::size_t start, std::size_t end, std::string_view text);

inline std::string_view slice(std::string_view text, TextRange range) { return text.substr(range.start, range.size()); }

inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

inline bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool isAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

template <class Words>
bool among(const Words& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// How often an ASCII letter follows one of the other case.
inline std::size_t caseFlips(std::string_view text) {
    std::size_t flips = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i - 1]);
        const auto b = static_cast<unsigned char>(text[i]);
        if ((isAsciiUpper(a) && isAsciiLower(b)) || (isAsciiLower(a) && isAsciiUpper(b))) ++flips;
    }
    return flips;
}

// Letter (alphabetic first scalar) or number (numeric scalars), for one character.
bool isLetterOrNumber(std::string_view character);
bool isLetter(std::string_view character);

// Assignments and flags.
std::vector<std::string> splitName(std::string_view name);
std::optional<std::string> secretWord(std::string_view name);
bool isValue(std::string_view value, std::string_view name, bool quoted, bool flag, std::string_view kind);

// High-entropy tokens.
bool looksRandom(std::string_view token);
double wordFraction(std::string_view text);

// Bare tokens by their structure: a short prefix of one case and a separator
// before a random body; one whose base62 CRC-32 in its last six characters
// holds (which allows a shorter body); parts joined by dots.
bool prefixedToken(std::string_view token);
bool checksummedToken(std::string_view token);
bool compoundToken(std::string_view token);
// The token with an id part joined to it by ':' before, or a random part after.
TextRange withJoinedParts(std::string_view text, TextRange token);

} // namespace mulvo::Builtins
