/*
 * Trims Unicode white space and splits text into lines; trimming goes through the Unicode helpers,
 * with a predicate built here from ICU character types.
 */
#include "store/TextTrim.h"

#include "engine/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace mulvo::TextTrim {

namespace {

// LF, VT, FF, CR, NEL and the Unicode line and paragraph separators.
bool isLineBreak(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool isBlank(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

bool isSpaceOrLineBreak(UChar32 c) {
    return isBlank(c) || isLineBreak(c) || u_charType(c) == U_LINE_SEPARATOR || u_charType(c) == U_PARAGRAPH_SEPARATOR;
}

} // namespace

std::string_view spaceAndLineBreaks(std::string_view text) {
    return Unicode::trimScalars(text, [](char32_t c) { return isSpaceOrLineBreak(static_cast<UChar32>(c)); });
}

std::string_view blanks(std::string_view text) { return Unicode::trimBlanks(text); }

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t lineStart = 0;
    int32_t at = 0;
    while (at < length) {
        const int32_t here = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // Malformed bytes make U8_NEXT yield a negative c, so they never split a line; a CR LF
        // pair leaves an empty line between the two, which the here > lineStart test drops.
        if (c >= 0 && isLineBreak(c)) {
            if (here > lineStart) lines.push_back(text.substr(lineStart, here - lineStart));
            lineStart = at;
        }
    }
    if (length > lineStart) lines.push_back(text.substr(lineStart));
    return lines;
}

} // namespace mulvo::TextTrim
