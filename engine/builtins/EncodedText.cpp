/*
 * Finds base64 runs that decode to text resembling a setting, and judges whether decoded text is a
 * user and password pair. encodedText first widens the run over up to two trailing '=' signs. It
 * then runs a cheap test on the run's first eight characters, and only after that decodes the
 * whole run and checks the result as setting text.
 */
#include <cstdint>
#include <optional>

#include "engine/Base64Url.h"
#include "base/Unicode.h"
#include "engine/Builtins.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

// Text as people write it: valid UTF-8 without control characters but line ends
// and tabs, and with a setting's sign in it.
bool isSettingText(std::string_view decoded) {
    if (decoded.size() < 6 || !Unicode::isValidUTF8(decoded)) return false;
    for (unsigned char c : decoded)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    return decoded.find_first_of(":=") != std::string_view::npos;
}

int sextet(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') return b - 'A';
    if (b >= 'a' && b <= 'z') return b - 'a' + 26;
    if (b >= '0' && b <= '9') return b - '0' + 52;
    // Any other byte reads as 63, as '/' and '_' do; the full decode judges the run afterwards.
    return b == '+' || b == '-' ? 62 : 63;
}

bool isTextByte(std::uint32_t b) { return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r'; }

// Whether the first six bytes the run decodes to are ASCII text: nearly all
// runs (words, paths, options, random data) fail here, before a decoding.
bool startsAsText(std::string_view run) {
    // Two groups of four characters give six bytes: "dXNlcjpw" decodes to "user:p" and passes. The
    // run must hold at least eight characters.
    for (std::size_t at = 0; at < 8; at += 4) {
        const auto group = static_cast<std::uint32_t>(sextet(run[at]) << 18 | sextet(run[at + 1]) << 12 |
                                                      sextet(run[at + 2]) << 6 | sextet(run[at + 3]));
        if (!isTextByte(group >> 16) || !isTextByte((group >> 8) & 0xFF) || !isTextByte(group & 0xFF)) return false;
    }
    return true;
}

} // namespace

std::optional<EncodedText> encodedText(std::string_view text, TextRange run) {
    std::size_t end = run.end;
    while (end < text.size() && end < run.end + 2 && text[end] == '=') ++end;
    // The size check must come first, because startsAsText reads eight characters without bounds
    // checks.
    if (run.size() < 8 || !startsAsText(text.substr(run.start))) return std::nullopt;
    std::optional<std::string> decoded =
        Base64Url::decode(text.substr(run.start, end - run.start), Base64Url::Padding::optional);
    if (!decoded || !isSettingText(*decoded)) return std::nullopt;
    return EncodedText{TextRange{run.start, end}, std::move(*decoded)};
}

bool isUserPassword(std::string_view decoded) {
    const std::size_t colon = decoded.find(':');
    // The colon must stand at byte 1 to 64, so the user part is one to 64 bytes long.
    if (colon == 0 || colon == std::string_view::npos || colon > 64) return false;
    const std::string_view user = decoded.substr(0, colon);
    const std::string_view password = decoded.substr(colon + 1);
    for (unsigned char c : user)
        if (!(isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '-' || c == '@' || c == '+'))
            return false;
    if (password.size() < 6 || password.size() > 128) return false;
    bool sign = false;
    for (unsigned char c : password) {
        // Bytes from 0x80 up pass this test, so non-ASCII passwords are kept.
        if (c <= ' ' || c == 0x7F) return false;
        sign = sign || !isAsciiLetter(c);
    }
    // A password of letters only needs twelve bytes: "admin:secret" fails, while "admin:secret1"
    // passes.
    return sign || password.size() >= 12;
}

} // namespace mulvo::Builtins
