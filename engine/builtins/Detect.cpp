#include "engine/builtins/Detect.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace mulvo::Builtins {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

UChar32 firstScalar(std::string_view character) {
    if (character.empty()) return -1;
    std::size_t i = 0;
    UChar32 c;
    U8_NEXT(character.data(), i, character.size(), c);
    return c;
}

} // namespace

std::optional<TextRange> utf8Range(std::size_t start, std::size_t end, std::string_view text) {
    if (start >= end || end > text.size()) return std::nullopt;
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

} // namespace mulvo::Builtins
