#include "engine/NotSecret.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace mulvo::NotSecret {

namespace {

// How far back the setting a value belongs to is looked for.
constexpr std::size_t leadReach = 512;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// The word the value is part of, from its last blank or quote up to the value's end.
std::string_view word(std::string_view text, TextRange range) {
    std::size_t start = range.start;
    const std::size_t floor = range.start > leadReach ? range.start - leadReach : 0;
    while (start > floor && !isBlank(text[start - 1]) && text[start - 1] != '"' && text[start - 1] != '\'' &&
           text[start - 1] != '`')
        --start;
    return text.substr(start, std::min(range.end, start + 2 * leadReach) - start);
}

bool startsWord(std::string_view text, std::size_t at) {
    return at == 0 || text[at - 1] == ':' || text[at - 1] == '=' || text[at - 1] == '(';
}

// Envelopes that tools wrap an encrypted value in: `ENC[...]`, `ENC(...)`,
// `EJ[1:...]`, `encrypted:...`, `vault:v1:...`. The scheme named inside is no
// password either.
bool encryptedEnvelope(const std::string& word) {
    static constexpr std::array marks = {"enc[", "enc(", "ej[", "encrypted:", "encrypted[", "encrypted("};
    for (std::string_view mark : marks) {
        for (std::size_t at = word.find(mark); at != std::string::npos; at = word.find(mark, at + 1))
            if (startsWord(word, at)) return true;
    }
    for (std::size_t at = word.find("vault:v"); at != std::string::npos; at = word.find("vault:v", at + 1)) {
        std::size_t next = at + 7;
        while (next < word.size() && std::isdigit(static_cast<unsigned char>(word[next]))) ++next;
        if (next > at + 7 && next < word.size() && word[next] == ':' && startsWord(word, at)) return true;
    }
    return false;
}

// Crypt forms `$id$salt$hash` (`$6$`, `$2y$`, `$apr1$`, `$argon2id$`...),
// LDAP's `{SSHA}...`, `SCRAM-SHA-256$...` and the `md5` form with 32 hex digits.
bool passwordHash(std::string_view word, const std::string& lower) {
    for (std::size_t at = word.find('$'); at != std::string_view::npos; at = word.find('$', at + 1)) {
        if (!startsWord(word, at)) continue;
        std::size_t end = at + 1;
        while (end < word.size() && end - at <= 12 &&
               (std::islower(static_cast<unsigned char>(word[end])) ||
                std::isdigit(static_cast<unsigned char>(word[end])) || word[end] == '-'))
            ++end;
        if (end > at + 1 && end < word.size() && word[end] == '$' && word.size() - at >= 20) return true;
    }
    for (std::size_t at = word.find('{'); at != std::string_view::npos; at = word.find('{', at + 1)) {
        if (!startsWord(word, at)) continue;
        std::size_t end = at + 1;
        while (end < word.size() && (std::isupper(static_cast<unsigned char>(word[end])) ||
                                     std::isdigit(static_cast<unsigned char>(word[end])) || word[end] == '-'))
            ++end;
        if (end > at + 2 && end < word.size() && word[end] == '}') return true;
    }
    const std::size_t scram = lower.find("scram-sha-");
    if (scram != std::string::npos && startsWord(lower, scram)) return true;
    for (std::size_t at = lower.find("md5"); at != std::string::npos; at = lower.find("md5", at + 1)) {
        if (!startsWord(lower, at) || lower.size() < at + 35) continue;
        const std::string_view digits = std::string_view(lower).substr(at + 3, 32);
        if (std::all_of(digits.begin(), digits.end(), isHex) && (lower.size() == at + 35 || !isAlnum(lower[at + 35])))
            return true;
    }
    return false;
}

// Hex lines under a `$NAME;1.1;CIPHER` header, as vault files are written.
bool underVaultHeader(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    const std::string_view value = text.substr(range.start, range.size());
    if (!std::all_of(value.begin(), value.end(), [](char c) { return isHex(c) || isBlank(c); })) return false;
    std::size_t at = range.start;
    while (at > 0 && (isHex(text[at - 1]) || isBlank(text[at - 1]))) --at;
    const std::size_t start = scanned.lineStart(at, leadReach);
    if (start >= text.size() || text[start] != '$') return false;
    const std::string_view header = text.substr(start, text.find('\n', start) - start);
    return std::count(header.begin(), header.end(), ';') >= 2;
}

// Long blobs whose leading bytes are a sealing tool's version mark, under a
// key that says they are encrypted, and KMS ciphertext blobs.
bool sealedBlob(std::string_view text, TextRange range) {
    std::size_t end = range.end;
    while (end < text.size() && !isBlank(text[end]) && text[end] != '"' && text[end] != '\'') ++end;
    const std::string_view blob = word(text, range);
    const std::size_t start = range.end - blob.size();
    std::string_view value = text.substr(start, end - start);
    const std::size_t colon = value.rfind(": ");
    if (colon != std::string_view::npos) value.remove_prefix(colon + 2);
    range.start = static_cast<std::size_t>(value.data() - text.data());
    if (value.size() >= 100 && value.starts_with("AQICAH")) return true;
    if (value.size() < 100 || !(value.starts_with("AgA") || value.starts_with("AgB"))) return false;
    const std::size_t from = range.start > 4 * leadReach ? range.start - 4 * leadReach : 0;
    return lowered(text.substr(from, range.start - from)).find("encrypted") != std::string::npos;
}

// `pk_live_...`, `pk_test_...`: a key whose mode word says it is the public half.
bool publishable(std::string_view value) {
    if (!value.starts_with("pk_")) return false;
    std::size_t at = 3;
    while (at < value.size() && std::islower(static_cast<unsigned char>(value[at]))) ++at;
    return at > 3 && at < value.size() && value[at] == '_';
}

// Public keys and their ids: a setting named public or publishable, an
// extended public key (`xpub...`), a publishable `pk_` key, and the public
// members of a JSON or XML RSA key.
bool publicMaterial(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    const std::string_view value = text.substr(range.start, range.size());
    if (value.size() > 4 && value.substr(1, 3) == "pub" && std::isdigit(static_cast<unsigned char>(value[4])))
        return true;
    if (publishable(value)) return true;
    if (std::string_view before = text.substr(0, range.start);
        before.ends_with("<Modulus>") || before.ends_with("<Exponent>"))
        return true;
    const std::size_t start = scanned.lineStart(range.start, leadReach);
    // The setting's own name, not whatever else the line says before it.
    std::size_t nameEnd = range.start;
    while (nameEnd > start && std::string_view("\"' \t:=").find(text[nameEnd - 1]) != std::string_view::npos) --nameEnd;
    std::size_t nameStart = nameEnd;
    while (nameStart > start && (isAlnum(text[nameStart - 1]) || text[nameStart - 1] == '_' ||
                                 text[nameStart - 1] == '-' || text[nameStart - 1] == '.'))
        --nameStart;
    const std::string name = lowered(text.substr(nameStart, nameEnd - nameStart));
    const bool secretName = name.find("secret") != std::string::npos || name.find("private") != std::string::npos ||
                            name.find("pass") != std::string::npos;
    if (!secretName && name.find("public") != std::string::npos) return true;
    std::size_t at = range.start;
    while (at > start && (text[at - 1] == '"' || text[at - 1] == ' ' || text[at - 1] == ':')) --at;
    if (at < start + 2 || range.start - at < 2) return false;
    const char member = text[at - 1];
    const bool publicMember = member == 'n' || member == 'e' || member == 'x' || member == 'y';
    return publicMember && text[at - 2] == '"' && scanned.holdsKeyType();
}

// "at least 12 characters" in a script whose count word follows the number.
bool statedLength(std::string_view value) {
    std::size_t digits = 0;
    while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits]))) ++digits;
    return digits > 0 && digits <= 3 && digits < value.size() && static_cast<unsigned char>(value[digits]) >= 0x80;
}

} // namespace

bool Text::insideArmour(std::size_t at) {
    if (!armours_) {
        // Each block runs from the end of its label to the end of its END
        // line's dashes or to the next BEGIN, whichever comes first.
        constexpr std::string_view begin = "-----BEGIN ", dashes = "-----", end = "-----END";
        std::vector<std::size_t> begins, ends;
        for (std::size_t b = text_.find(begin); b != std::string_view::npos; b = text_.find(begin, b + 1))
            begins.push_back(b);
        if (!begins.empty())
            for (std::size_t e = text_.find(end); e != std::string_view::npos; e = text_.find(end, e + 1))
                ends.push_back(e);
        armours_.emplace();
        for (std::size_t i = 0; i < begins.size(); ++i) {
            const std::size_t labelStart = begins[i] + begin.size();
            const std::size_t labelEnd = text_.find(dashes, labelStart);
            if (labelEnd == std::string_view::npos) break;
            const std::string_view label = text_.substr(labelStart, labelEnd - labelStart);
            if (!label.ends_with("MESSAGE") && !label.ends_with("ENCRYPTED FILE")) continue;
            std::size_t stop = i + 1 < begins.size() ? begins[i + 1] + begin.size() : text_.size() + 1;
            const auto closing = std::lower_bound(ends.begin(), ends.end(), labelEnd);
            if (closing != ends.end()) stop = std::min(stop, *closing + end.size());
            if (labelEnd < stop) armours_->push_back({labelEnd, stop});
        }
    }
    const auto after = std::upper_bound(armours_->begin(), armours_->end(), at,
                                        [](std::size_t value, const TextRange& block) { return value < block.start; });
    return after != armours_->begin() && at < std::prev(after)->end;
}

std::size_t Text::lineStart(std::size_t at, std::size_t reach) {
    if (!newlines_) {
        newlines_.emplace();
        for (std::size_t n = text_.find('\n'); n != std::string_view::npos; n = text_.find('\n', n + 1))
            newlines_->push_back(n);
    }
    const std::size_t from = at > reach ? at - reach : 0;
    const auto after = std::lower_bound(newlines_->begin(), newlines_->end(), at);
    if (after == newlines_->begin() || *std::prev(after) < from) return from;
    return *std::prev(after) + 1;
}

bool Text::holdsKeyType() {
    if (!keyType_) keyType_ = text_.find("\"kty\"") != std::string_view::npos;
    return *keyType_;
}

bool covers(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    if (range.empty() || range.end > text.size()) return false;
    if (statedLength(text.substr(range.start, range.size()))) return true;
    const std::string_view whole = word(text, range);
    const std::string lower = lowered(whole);
    return encryptedEnvelope(lower) || passwordHash(whole, lower) || sealedBlob(text, range) ||
           publicMaterial(scanned, range) || scanned.insideArmour(range.start) || underVaultHeader(scanned, range);
}

} // namespace mulvo::NotSecret
