#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Unicode services of the engine (ICU). Every text is valid UTF-8.
namespace mulvo::Unicode {

// True when no byte is 0x80 or above.
bool isASCII(std::string_view text);
// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
// The characters of the text, in order.
std::vector<std::string_view> graphemes(std::string_view text);
// The largest grapheme boundary at or before offset (offset is clamped to the text's size).
std::size_t boundaryAtOrBefore(std::string_view text, std::size_t offset);
// The start of the scalar `count` scalars before `at` (a scalar boundary), but
// not before `floor`.
std::size_t charactersBefore(std::string_view text, std::size_t at, std::size_t count, std::size_t floor = 0);
// The first `count` characters of the text (all of it when it has no more).
std::string_view prefixOfCharacters(std::string_view text, std::size_t count);
// True when some scalar of the text has the Unicode White_Space property
// (spaces, tabs and line breaks of every script).
bool hasWhiteSpace(std::string_view text);
// Full Unicode lower-casing (root locale).
std::string lower(std::string_view text);
// The same into `out`, whose room is kept: for callers that lower-case many texts.
void lowerInto(std::string_view text, std::string& out);
// Lower-cases the ASCII letters of `bytes` in place, eight bytes at a time,
// leaving every other byte as it is.
void lowerAsciiLetters(std::span<char> bytes);
// A character (one grapheme cluster) counts as upper case: a single scalar with the
// Uppercase property, or a cased character that upper-casing leaves unchanged.
bool isUppercase(std::string_view character);
// A character counts as lower case: a single scalar with the Lowercase property, or a
// cased character that lower-casing leaves unchanged.
bool isLowercase(std::string_view character);
// Every scalar of the character is numeric (Unicode numeric type other than none).
bool isNumeric(std::string_view character);
// Without blanks and tabs (Unicode space separators; not line breaks) at both ends.
std::string_view trimBlanks(std::string_view text);
// The text without the leading and trailing scalars for which `drop` holds; an
// invalid UTF-8 sequence stops the trim.
std::string_view trimScalars(std::string_view text, bool (*drop)(char32_t));
// Without white space and line breaks at both ends.
std::string_view trimSpaceAndLineBreaks(std::string_view text);

// Where a text splits into lines: at every Unicode line break (CR LF is one),
// or at "\n" only (lists whose entries may hold any other character).
enum class LineBreaks { unicode, newlineOnly };
// The lines of a text, empty lines dropped. Bytes that are not valid UTF-8
// count as ordinary characters.
std::vector<std::string_view> nonEmptyLines(std::string_view text, LineBreaks breaks = LineBreaks::unicode);
// True when the bytes are valid UTF-8.
bool isValidUTF8(std::string_view bytes);
// The bytes with every invalid sequence replaced by U+FFFD.
std::string repairUTF8(std::string_view bytes);
// The bytes with every byte of an invalid sequence replaced by '?': valid UTF-8
// with the same length, so byte offsets still address the original.
std::string blankInvalidUTF8(std::string_view bytes);

} // namespace mulvo::Unicode
