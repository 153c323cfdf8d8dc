#pragma once
#include <string_view>
#include <vector>

// Trimming and line splitting by Unicode white-space classes. Texts are UTF-8;
// bytes that are not valid UTF-8 count as ordinary characters.
namespace mulvo::TextTrim {

// Without white space and line breaks at both ends.
std::string_view spaceAndLineBreaks(std::string_view text);
// Without blanks and tabs (white space other than line breaks) at both ends.
std::string_view blanks(std::string_view text);
// The lines of a text, split at every Unicode line break (CR LF is one), empty lines dropped.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

} // namespace mulvo::TextTrim
