/*
 * Character and range checks shared by the built-in detectors, built on ICU. ASCII bytes go
 * through the inline ASCII tests and other scalars through Unicode properties. Ranges are held to
 * UTF-8 scalar boundaries. Base64 decodes here in both the URL-safe and the standard alphabet,
 * without padding.
 */
#include "engine/builtins/Detect.h"

#include <array>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace mulvo::Builtins {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

UChar32 firstScalar(std::string_view character) {
    // The result is negative for empty text or an ill-formed first sequence, and the callers then
    // answer false.
    if (character.empty()) return -1;
    std::size_t i = 0;
    UChar32 c;
    U8_NEXT(character.data(), i, character.size(), c);
    return c;
}

} // namespace

std::optional<TextRange> utf8Range(std::size_t start, std::size_t end, std::string_view text) {
    if (start >= end || end > text.size()) return std::nullopt;
    // A continuation byte at either edge puts that edge inside a scalar: in "é" (C3 A9) the range
    // [1, 2) is refused.
    if (isContinuationByte(text[start]) || (end < text.size() && isContinuationByte(text[end]))) return std::nullopt;
    return TextRange{start, end};
}

bool isLetter(std::string_view character) {
    const UChar32 c = firstScalar(character);
    if (c >= 0 && c < 0x80) return isAsciiLetter(static_cast<unsigned char>(c));
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

bool isLetterOrNumber(std::string_view character) {
    const UChar32 c = firstScalar(character);
    if (c >= 0 && c < 0x80)
        return isAsciiLetter(static_cast<unsigned char>(c)) || isAsciiDigit(static_cast<unsigned char>(c));
    return c >= 0 &&
           (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE);
}

std::optional<std::string> decodeBase64Url(std::string_view text) {
    static const std::array<signed char, 256> values = [] {
        std::array<signed char, 256> table{};
        table.fill(-1);
        const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        // '+' and '-' both give 62, and '/' and '_' both give 63. '=' stays -1, so padded text is
        // refused.
        table['-'] = 62;
        table['_'] = 63;
        return table;
    }();
    // Padding is implied; a lone sextet at the end cannot make a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        const int value = values[c]; // NOLINT(bugprone-signed-char-misuse): -1 marks a byte outside the alphabet
        if (value < 0) return std::nullopt;
        // Only the bits below `bits` plus eight are read, so older bits may shift out of the
        // unsigned buffer. For example, "QQ" gives 12 bits, one byte 0x41, and four leftover bits
        // that are dropped unchecked.
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace mulvo::Builtins
