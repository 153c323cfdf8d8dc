#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include <rapidjson/reader.h>

// One JSON value as a whole text, read with RapidJSON: nothing but white space
// may follow the value (checked by the caller, from the offset where it ends).
namespace mulvo::JsonText {

// Without recursion, so that deep nesting cannot exhaust the stack. RapidJSON
// checks UTF-8 byte by byte when asked to; a large text is faster checked whole
// before parsing (Unicode::isValidUTF8).
constexpr unsigned flags = rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;

// JSON's four white-space characters.
inline bool onlyWhiteSpace(std::string_view rest) {
    return rest.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// Parses a NUL-terminated buffer of valid UTF-8 in place into `document`; the
// offset where the value ends, or nothing on a syntax error (the document holds
// it). A NUL byte inside the text ends it there.
template <class Document>
std::optional<std::size_t> parseInPlace(Document& document, char* bytes) {
    rapidjson::InsituStringStream stream(bytes);
    document.template ParseStream<flags | rapidjson::kParseInsituFlag>(stream);
    if (document.HasParseError()) return std::nullopt;
    return stream.Tell();
}

} // namespace mulvo::JsonText
