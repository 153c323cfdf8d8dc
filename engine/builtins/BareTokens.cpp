/*
 * Recognizes bare secret tokens by their shape alone. checksummedToken accepts a one-case letter
 * prefix, an underscore, a base62 body and six base62 digits of a CRC-32 checksum. prefixedToken
 * accepts a letter prefix, up to two further words, then a body that passes randomness tests tuned
 * to its alphabet. compoundToken accepts dot-joined parts that each look random or prefixed.
 * withJoinedParts widens a found token's range over an id part before a colon or a random part
 * after one. The four share the prefix reader, the case-blind word lists and the per-part
 * randomness tests.
 */
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/SecretScanner.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

// Length of the trailing checksum; a CRC-32 is at most 4294967295, below 62^6, so six digits
// always hold it.
constexpr std::size_t checksumDigits = 6;
constexpr std::size_t minChecksummedBody = 14;
// Object ids carry prefixes too, with bodies of up to 27 characters (a KSUID).
constexpr std::size_t minPrefixedBody = 28;
constexpr std::size_t minHexBody = 32;
constexpr std::size_t maxPrefix = 10;

// The standard reflected CRC-32 lookup table, one remainder per byte value, built at compile time.
constexpr std::array<std::uint32_t, 256> crcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Table-driven CRC-32 a byte at a time, with the usual inversion of the start value and the
// result.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Six base62 digits, most significant first, padded with the alphabet's zero.
std::string base62(std::uint32_t value, std::string_view alphabet) {
    std::string out(checksumDigits, alphabet[0]);
    // Fills from the last digit leftwards and stops once value is 0, so leading places keep
    // alphabet[0]: 63 gives "000011" in the digits-first alphabet (63 % 62 = 1, then 1).
    for (std::size_t i = checksumDigits; i-- > 0 && value > 0; value /= 62) out[i] = alphabet[value % 62];
    return out;
}

bool isBase62(unsigned char c) { return isAsciiLetter(c) || isAsciiDigit(c); }
bool isBase64Url(unsigned char c) { return isBase62(c) || c == '_' || c == '-'; }
bool isSeparator(char c) { return c == '_' || c == '-' || c == '.'; }

template <typename Test>
bool all(std::string_view s, Test test) {
    for (unsigned char c : s)
        if (!test(c)) return false;
    return true;
}

// Letters of one case, two to ten of them: how formats name themselves.
std::size_t prefixLength(std::string_view token) {
    // i may reach maxPrefix + 1 so that an eleventh letter is seen and the prefix refused.
    std::size_t i = 0;
    while (i < token.size() && i <= maxPrefix && isAsciiLetter(static_cast<unsigned char>(token[i]))) ++i;
    // The prefix needs a separator after it and something after that: "ab_x" gives 2; "ab", "a_x"
    // and "ab:x" give 0.
    if (i < 2 || i > maxPrefix || i == token.size() || !isSeparator(token[i])) return 0;
    const std::string_view prefix = token.substr(0, i);
    if (!all(prefix, isAsciiLower) && !all(prefix, isAsciiUpper)) return 0;
    return i;
}

// Whether prefix is one of words, in either case.
bool isOneOf(std::string_view prefix, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        if (word.size() != prefix.size()) continue;
        std::size_t i = 0;
        while (i < word.size() && (prefix[i] | 0x20) == word[i]) ++i;
        if (i == word.size()) return true;
    }
    return false;
}

// Hexadecimal after a word naming a hash or an object is an id, not a key.
bool namesAnId(std::string_view prefix) {
    return isOneOf(prefix, {"sha", "md",   "git", "rev", "obj", "img",  "id",   "uid",  "req",  "run",  "job",
                            "tmp", "sum",  "crc", "tag", "ref", "hash", "blob", "tree", "file", "node", "evt",
                            "usr", "user", "org", "msg", "log", "doc",  "ord",  "cus",  "acct", "item", "span"});
}

// "pk" and "pub" mark keys that are published by design.
bool namesPublicKey(std::string_view prefix) { return isOneOf(prefix, {"pk", "pub", "public"}); }

std::size_t letterDigitTurns(std::string_view s) {
    std::size_t turns = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (isAsciiDigit(static_cast<unsigned char>(s[i])) != isAsciiDigit(static_cast<unsigned char>(s[i - 1])))
            ++turns;
    return turns;
}

// Bodies are judged by alphabet: all-hex, mixed-case, or one case with digits, each with its own
// length and entropy floor.
bool randomBody(std::string_view prefix, std::string_view body) {
    if (body.empty() || !all(body, isBase64Url)) return false;
    std::size_t upper = 0, lower = 0, digits = 0, hexLower = 0, hexUpper = 0;
    for (unsigned char c : body) {
        upper += isAsciiUpper(c);
        lower += isAsciiLower(c);
        digits += isAsciiDigit(c);
        hexLower += isAsciiDigit(c) || (c >= 'a' && c <= 'f');
        hexUpper += isAsciiDigit(c) || (c >= 'A' && c <= 'F');
    }
    // A hex body must be 32 or longer, hold both digits and letters, follow a prefix of at most
    // four letters that names no id, and reach entropy 3.0.
    if (hexLower == body.size() || hexUpper == body.size())
        return body.size() >= minHexBody && digits > 0 && digits < body.size() && prefix.size() <= 4 &&
               !namesAnId(prefix) && SecretScanner::entropy(body) >= 3.0;
    if (body.size() < minPrefixedBody) return false;
    // The prefix says "token" already: any random mix of cases will do.
    if (upper > 0 && lower > 0)
        return SecretScanner::entropy(body) >= 3.8 && wordFraction(body) < 0.5 && (digits > 0 || caseFlips(body) >= 6);
    // One case and digits, as base36 bodies are.
    return body.size() >= minHexBody && digits * 8 >= body.size() && letterDigitTurns(body) * 4 >= body.size() &&
           SecretScanner::entropy(body) >= 4.0;
}

// A part of a compound token: no word, and some sign of randomness.
bool randomPart(std::string_view part) {
    // Parts shorter than six, outside base64url, or half made of words are refused before the
    // counts.
    if (part.size() < 6 || !all(part, isBase64Url) || wordFraction(part) >= 0.5) return false;
    std::size_t digits = 0, upper = 0;
    for (unsigned char c : part) {
        digits += isAsciiDigit(c);
        upper += isAsciiUpper(c);
    }
    return digits > 0 || (upper > 0 && upper < part.size());
}

bool isHexRun(std::string_view s, std::size_t n) {
    return s.size() == n && all(s, [](unsigned char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'f'); });
}

bool isUuid(std::string_view s) {
    return s.size() == 36 && isHexRun(s.substr(0, 8), 8) && s[8] == '-' && isHexRun(s.substr(9, 4), 4) &&
           s[13] == '-' && isHexRun(s.substr(14, 4), 4) && s[18] == '-' && isHexRun(s.substr(19, 4), 4) &&
           s[23] == '-' && isHexRun(s.substr(24), 12);
}

// The id half of an "id:secret" pair: a number, an upper-case key id, a UUID or
// another random part; never a user name.
bool isIdPart(std::string_view part) {
    // Accepted in order: all digits or a UUID; upper case with digits of 12 or more; any other
    // random part of 16 or more.
    if (part.size() < 6 || part.size() > 64) return false;
    if (all(part, isAsciiDigit) || isUuid(part)) return true;
    if (all(part, [](unsigned char c) { return isAsciiUpper(c) || isAsciiDigit(c); }))
        return part.size() >= 12 && !all(part, isAsciiUpper);
    return part.size() >= 16 && randomPart(part);
}

// '.' counts so that dotted ids are walked as one part.
bool isIdByte(unsigned char c) { return isBase64Url(c) || c == '.'; }

} // namespace

bool checksummedToken(std::string_view token) {
    const std::size_t prefix = prefixLength(token);
    // Only an underscore may follow the prefix here; '-' and '.' are refused.
    if (prefix == 0 || token[prefix] != '_') return false;
    const std::string_view rest = token.substr(prefix + 1);
    // The rest must hold at least 14 body bytes plus the six checksum digits, all base62.
    if (rest.size() < minChecksummedBody + checksumDigits || !all(rest, isBase62)) return false;
    const std::string_view body = rest.substr(0, rest.size() - checksumDigits);
    const std::string_view sum = rest.substr(rest.size() - checksumDigits);
    // The checksum is of the body, or of the whole token before it; both
    // alphabet orders of base62 are in use.
    for (std::uint32_t crc : {crc32(body), crc32(token.substr(0, token.size() - checksumDigits))})
        for (std::string_view alphabet : {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                          "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"})
            if (sum == base62(crc, alphabet)) return true;
    return false;
}

bool prefixedToken(std::string_view token) {
    const std::size_t prefix = prefixLength(token);
    if (prefix == 0) return false;
    const std::string_view name = token.substr(0, prefix);
    std::string_view body = token.substr(prefix + 1);
    // Further words name the token's use ("live", "proj", "priv"); the body follows them.
    bool secretWord = false;
    // At most two lower-case words are stripped; "pk_live_..." strips "live", finds no secret word
    // and is refused below, while "pk_sk_..." goes on.
    for (int words = 0; words < 2; ++words) {
        std::size_t i = 0;
        while (i < body.size() && i <= maxPrefix && isAsciiLower(static_cast<unsigned char>(body[i]))) ++i;
        if (i < 2 || i > maxPrefix || i == body.size() || !isSeparator(body[i])) break;
        secretWord = secretWord || isOneOf(body.substr(0, i), {"priv", "private", "secret", "sec", "sk"});
        body.remove_prefix(i + 1);
    }
    if (namesPublicKey(name) && !secretWord) return false;
    // A prefix ended by '.' is refused when the body holds a further '.'.
    if (token[prefix] == '.' && contains(body, ".")) return false;
    return randomBody(name, body);
}

bool compoundToken(std::string_view token) {
    if (token.size() < 32 || !contains(token, ".")) return false;
    bool random = false;
    std::size_t parts = 0;
    // Runs to i == size so the last part, stop being npos clamped to size, is read; a leading or
    // trailing dot yields an empty part, which fails every test.
    for (std::size_t i = 0; i <= token.size();) {
        const std::size_t stop = std::min(token.find('.', i), token.size());
        const std::string_view part = token.substr(i, stop - i);
        // The first part alone may be only a prefixed name such as "ab_x".
        if (!randomPart(part) && !prefixedToken(part) && !(parts == 0 && prefixLength(part) > 0)) return false;
        random = random || (part.size() >= 20 && (looksRandom(part) || prefixedToken(part)));
        ++parts;
        i = stop + 1;
    }
    // Besides two or more parts, at least one part of 20 bytes or more must look random or be a
    // prefixed token.
    return parts >= 2 && random;
}

TextRange withJoinedParts(std::string_view text, TextRange token) {
    const auto partFrom = [&](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && isIdByte(static_cast<unsigned char>(text[start - 1]))) --start;
        return start;
    };
    const auto partTo = [&](std::size_t start) {
        std::size_t end = start;
        while (end < text.size() && isIdByte(static_cast<unsigned char>(text[end]))) ++end;
        return end;
    };
    // start > 1 leaves at least one byte before the colon; the start moves back only when that
    // part passes isIdPart.
    if (token.start > 1 && text[token.start - 1] == ':') {
        const std::size_t start = partFrom(token.start - 1);
        if (isIdPart(text.substr(start, token.start - 1 - start))) token.start = start;
    }
    // The end moves past ":part" only when the part is 16 or longer and random, never for a short
    // suffix.
    if (token.end + 1 < text.size() && text[token.end] == ':') {
        const std::size_t end = partTo(token.end + 1);
        const std::string_view part = text.substr(token.end + 1, end - token.end - 1);
        if (part.size() >= 16 && randomPart(part)) token.end = end;
    }
    return token;
}

} // namespace mulvo::Builtins
