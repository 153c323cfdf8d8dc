#include <array>
#include <cstdio>

#include "shellguard/ShellHooks.h"

// Literals of each shell's language that stand for a path exactly as it is.
namespace mulvo {

std::string ShellHooks::sq(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}

std::string ShellHooks::fishQuote(std::string_view text) {
    // Inside fish's single quotes a backslash escapes a quote or another backslash.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

std::string ShellHooks::psQuote(std::string_view text) {
    // PowerShell reads the curly single quotes U+2018..U+201B as quotes too.
    static constexpr std::array<std::string_view, 4> curly = {"\u2018", "\u2019", "\u201A", "\u201B"};
    std::string quoted = "'";
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\'') {
            quoted += "''";
            ++at;
            continue;
        }
        bool doubled = false;
        for (std::string_view quote : curly)
            if (text.substr(at).starts_with(quote)) {
                quoted.append(quote).append(quote);
                at += quote.size();
                doubled = true;
                break;
            }
        if (!doubled) quoted += text[at++];
    }
    return quoted + "'";
}

std::string ShellHooks::nuQuote(std::string_view text) {
    // A raw string ends at the first quote followed by its number of hashes.
    std::string hashes = "#";
    while (text.find("'" + hashes) != std::string_view::npos) hashes += '#';
    return "r" + hashes + "'" + std::string(text) + "'" + hashes;
}

std::string ShellHooks::pyQuote(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': quoted += "\\\\"; break;
        case '\'': quoted += "\\'"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                std::array<char, 5> escape{};
                std::snprintf(escape.data(), escape.size(), "\\x%02x", byte);
                quoted += escape.data();
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "'";
}

} // namespace mulvo
