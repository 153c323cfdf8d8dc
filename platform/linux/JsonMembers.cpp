/*
 * Splits the top-level members of one JSON object by scanning bytes: split walks key, colon, value
 * and then a comma or closing brace, with skipString for string tokens and skipValue for values.
 * skipValue counts brackets in a loop and does not recurse. Keys and values come back as views
 * into the input, so the text must outlive the result, and they are checked only when parsed
 * later.
 */
#include "platform/linux/JsonMembers.h"

namespace mulvo::JsonMembers {

namespace {
constexpr std::size_t none = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// Just past the string token that starts at `at`, or none.
std::size_t skipString(std::string_view text, std::size_t at) {
    for (++at; at < text.size(); ++at) {
        // The character after a backslash is skipped, so an escaped quote never ends the string; a
        // backslash or string left open at the end gives none.
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return none;
}

// Just past the value that starts at `at`, or none; `depth` gets its nesting.
std::size_t skipValue(std::string_view text, std::size_t at, std::size_t& depth) {
    depth = 0;
    if (at >= text.size()) return none;
    if (text[at] == '"') return skipString(text, at);
    // A scalar runs up to a space, comma or closing bracket and is not checked here, so "tru"
    // passes and fails only when parsed.
    if (text[at] != '[' && text[at] != '{') {
        const std::size_t start = at;
        while (at < text.size() && !isSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']') ++at;
        // An empty value, as in {"a":}, gives none.
        return at > start ? at : none;
    }
    // level counts the brackets open now and depth the most ever open: "[[1],{}]" gives depth 2.
    // Brackets of different kinds are not matched against each other here.
    std::size_t level = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            // A whole string is skipped, so brackets inside it are never counted.
            at = skipString(text, at);
            if (at == none) return none;
            continue;
        }
        if (c == '[' || c == '{') {
            if (++level > depth) depth = level;
        } else if (c == ']' || c == '}') {
            // Ends just past the bracket that closes the value's first one.
            if (--level == 0) return at + 1;
        }
        ++at;
    }
    return none;
}
} // namespace

std::optional<std::vector<Member>> split(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // A leading UTF-8 byte order mark is allowed and skipped.
    std::size_t at = skipSpace(text, text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0);
    if (at >= text.size() || text[at] != '{') return std::nullopt;
    at = skipSpace(text, at + 1);

    std::vector<Member> members;
    // "{}" closes at once, giving no members.
    bool closed = at < text.size() && text[at] == '}';
    while (!closed) {
        if (at >= text.size() || text[at] != '"') return std::nullopt;
        Member member;
        const std::size_t keyEnd = skipString(text, at);
        if (keyEnd == none) return std::nullopt;
        member.key = text.substr(at, keyEnd - at);
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text[at] != ':') return std::nullopt;
        at = skipSpace(text, at + 1);
        const std::size_t valueEnd = skipValue(text, at, member.depth);
        if (valueEnd == none) return std::nullopt;
        member.value = text.substr(at, valueEnd - at);
        members.push_back(member);
        at = skipSpace(text, valueEnd);
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '}')
            closed = true;
        else if (text[at] != ',')
            return std::nullopt;
        else
            at = skipSpace(text, at + 1);
    }
    // Only whitespace may follow the closing brace: "{} x" gives nothing.
    return skipSpace(text, at + 1) == text.size() ? std::optional(std::move(members)) : std::nullopt;
}

} // namespace mulvo::JsonMembers
