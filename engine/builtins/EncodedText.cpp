#include <array>

#include "engine/Base64Url.h"
#include "engine/Unicode.h"
#include "engine/Builtins.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

// "user:pass" in base64 is 12 characters; shorter runs are words, not values.
constexpr std::size_t minEncoded = 12;
constexpr std::size_t maxEncoded = 16384;

constexpr std::array<bool, 256> base64Bytes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c = 0; c < 128; ++c)
        table[c] = ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
                   c == '-' || c == '_';
    return table;
}();

bool isBase64Byte(char c) { return base64Bytes[static_cast<unsigned char>(c)]; }

// Text as people write it: valid UTF-8 without control characters but line ends
// and tabs, and with a setting's sign in it; decoded binary data fails at once.
bool isSettingText(std::string_view decoded) {
    if (decoded.size() < 6 || !Unicode::isValidUTF8(decoded)) return false;
    for (unsigned char c : decoded)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    return decoded.find_first_of(":=") != std::string_view::npos;
}

} // namespace

std::vector<EncodedText> encodedTexts(std::string_view text) {
    std::vector<EncodedText> out;
    std::size_t from = 0; // where a run may start
    const std::size_t n = text.size();
    // As with long chunks: a byte outside the alphabet where a run's last
    // required byte would be rules out every run starting before it.
    while (n - from >= minEncoded) {
        const std::size_t last = from + minEncoded - 1;
        if (!isBase64Byte(text[last])) {
            from = last + 1;
            continue;
        }
        std::size_t at = last;
        while (at > from && isBase64Byte(text[at - 1])) --at;
        if (at > from) {
            from = at;
            continue;
        }
        std::size_t end = last + 1;
        while (end < n && isBase64Byte(text[end])) ++end;
        std::size_t padded = end;
        while (padded < n && padded < end + 2 && text[padded] == '=') ++padded;
        from = padded;
        if (padded - at > maxEncoded) continue;
        std::optional<std::string> decoded =
            Base64Url::decode(text.substr(at, padded - at), Base64Url::Padding::optional);
        if (!decoded || !isSettingText(*decoded)) continue;
        out.push_back(EncodedText{TextRange{at, padded}, std::move(*decoded)});
    }
    return out;
}

bool isUserPassword(std::string_view decoded) {
    const std::size_t colon = decoded.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 64) return false;
    const std::string_view user = decoded.substr(0, colon);
    const std::string_view password = decoded.substr(colon + 1);
    for (unsigned char c : user)
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '-' || c == '@' || c == '+'))
            return false;
    if (password.size() < 6 || password.size() > 128) return false;
    bool sign = false;
    for (unsigned char c : password) {
        if (c <= ' ' || c == 0x7F) return false;
        sign = sign || !isAsciiLetter(c);
    }
    return sign || password.size() >= 12;
}

} // namespace mulvo::Builtins
