/*
 * Decides whether a credential finding is a dummy by finding its password and testing it against
 * its user or the placeholder patterns. isDummy takes the password from one of three places: a
 * URL's authority, the value itself when the text around it reads "user:" before and "@" after, or
 * a plain user:password value. withoutUserVariable separately trims a leading variable and colon
 * from a range.
 */
#include "engine/CredentialPair.h"

#include "engine/Placeholder.h"

namespace mulvo::CredentialPair {
namespace {

bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isUserByte(char c) { return isNameByte(c) || c == '.' || c == '-' || c == '%' || c == '+'; }

// Length of a leading `$NAME:`, `${NAME}:` or `%NAME%:`, or 0.
std::size_t variablePrefix(std::string_view value) {
    // Example: "${USER}:pw" sets i to 2 and close to '}', the name ends at 6, the '}' moves i to
    // 7, and the ':' there gives 8.
    std::size_t i = 0;
    char close = 0;
    if (value.starts_with("${")) {
        i = 2;
        close = '}';
    } else if (value.starts_with("$")) {
        i = 1;
    } else if (value.starts_with("%")) {
        i = 1;
        close = '%';
    } else {
        return 0;
    }
    const std::size_t nameStart = i;
    while (i < value.size() && isNameByte(value[i])) ++i;
    if (i == nameStart) return 0;
    if (close) {
        if (i >= value.size() || value[i] != close) return 0;
        ++i;
    }
    // A colon with nothing after it gives 0, so a bare "$USER:" is never trimmed to an empty
    // range.
    if (i >= value.size() || value[i] != ':' || i + 1 >= value.size()) return 0;
    return i + 1;
}

// user:password, the user a plain name.
bool isUserPassword(std::string_view value, std::string_view& user, std::string_view& password) {
    const std::size_t colon = value.find(':');
    // An empty user, no colon, or a user longer than 64 bytes is not a pair.
    if (colon == 0 || colon == std::string_view::npos || colon > 64) return false;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isUserByte(value[i])) return false;
    user = value.substr(0, colon);
    password = value.substr(colon + 1);
    // Whitespace in the password means the value is not a single pair.
    return password.find_first_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

bool isDummyPair(std::string_view user, std::string_view password) {
    return password.empty() || user == password || Placeholder::matches(password);
}

TextRange withoutUserVariable(std::string_view text, TextRange range) {
    const std::size_t prefix = variablePrefix(text.substr(range.start, range.size()));
    return prefix ? TextRange{range.start + prefix, range.end} : range;
}

bool isDummy(std::string_view text, TextRange range) {
    const std::string_view value = text.substr(range.start, range.size());
    std::string_view user, password;
    if (const std::size_t scheme = value.find("://"); scheme != std::string_view::npos) {
        const std::string_view rest = value.substr(scheme + 3);
        const std::size_t at = rest.find('@');
        const std::size_t end = rest.find_first_of("/?# \t\r\n");
        // An "@" after the path, query or fragment starts, or after whitespace, is not in the
        // authority, so no user is read.
        if (at == std::string_view::npos || (end != std::string_view::npos && end < at)) return false;
        return isUserPassword(rest.substr(0, at), user, password) && isDummyPair(user, password);
    }
    if (range.start > 0 && text[range.start - 1] == ':' && range.end < text.size() && text[range.end] == '@') {
        // Walks back over user bytes from the colon before the range to find where the user
        // starts.
        std::size_t start = range.start - 1;
        while (start > 0 && isUserByte(text[start - 1])) --start;
        return isDummyPair(text.substr(start, range.start - 1 - start), value);
    }
    return isUserPassword(value, user, password) && isDummyPair(user, password);
}

} // namespace mulvo::CredentialPair
