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

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

bool follows(std::string_view text, std::size_t at) {
    return at > 0 && (text[at - 1] == ':' || text[at - 1] == '=' || text[at - 1] == '(');
}

// A word's marks start it or follow ':', '=' or '('.
bool startsWord(std::string_view text, std::size_t at, std::size_t wordStart) {
    return at == wordStart || follows(text, at);
}

// `mark` (lower case) at `at`, in any case of ASCII letters, ending by `end`.
bool markAt(std::string_view text, std::size_t at, std::size_t end, std::string_view mark) {
    if (at + mark.size() > end) return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
        if (lowerAscii(text[at + i]) != mark[i]) return false;
    return true;
}

// Envelopes that tools wrap an encrypted value in: `ENC[...]`, `ENC(...)`,
// `EJ[1:...]`, `encrypted:...`, `vault:v1:...`. The scheme named inside is no
// password either. Where the one at `at` ends, if it fits before `end`.
std::optional<std::size_t> envelopeAt(std::string_view text, std::size_t at, std::size_t end) {
    static constexpr std::array<std::string_view, 6> marks = {"enc[",       "enc(",       "ej[",
                                                              "encrypted:", "encrypted[", "encrypted("};
    for (std::string_view mark : marks)
        if (markAt(text, at, end, mark)) return at + mark.size();
    if (!markAt(text, at, end, "vault:v")) return std::nullopt;
    std::size_t next = at + 7;
    while (next < end && std::isdigit(static_cast<unsigned char>(text[next]))) ++next;
    if (next > at + 7 && next < end && text[next] == ':') return next + 1;
    return std::nullopt;
}

// Crypt forms `$id$salt$hash` (`$6$`, `$2y$`, `$apr1$`, `$argon2id$`...): the
// id's closing '$' lies before `end`.
bool cryptAt(std::string_view text, std::size_t at, std::size_t end) {
    if (text[at] != '$') return false;
    std::size_t close = at + 1;
    while (close < end && close - at <= 12 &&
           (std::islower(static_cast<unsigned char>(text[close])) ||
            std::isdigit(static_cast<unsigned char>(text[close])) || text[close] == '-'))
        ++close;
    return close > at + 1 && close < end && text[close] == '$';
}

// LDAP's `{SSHA}...`: where its closing brace is, if it lies before `end`.
std::optional<std::size_t> schemeAt(std::string_view text, std::size_t at, std::size_t end) {
    if (text[at] != '{') return std::nullopt;
    std::size_t close = at + 1;
    while (close < end && (std::isupper(static_cast<unsigned char>(text[close])) ||
                           std::isdigit(static_cast<unsigned char>(text[close])) || text[close] == '-'))
        ++close;
    if (close > at + 2 && close < end && text[close] == '}') return close;
    return std::nullopt;
}

// The `md5` form with 32 hex digits, ending at `end` or before a byte that is
// no letter or digit.
constexpr std::size_t md5Bytes = 35;
bool md5Digits(std::string_view text, std::size_t at) {
    if (!markAt(text, at, text.size(), "md5") || text.size() < at + md5Bytes) return false;
    const std::string_view digits = text.substr(at + 3, 32);
    return std::all_of(digits.begin(), digits.end(), isHex);
}
bool md5Ends(std::string_view text, std::size_t at, std::size_t end) {
    return at + md5Bytes <= end && (at + md5Bytes == end || !isAlnum(text[at + md5Bytes]));
}

constexpr std::string_view scram = "scram-sha-";
constexpr std::size_t cryptBytes = 20;

// The first entry at or after `from`.
template <typename Entries, typename Start>
auto firstFrom(const Entries& entries, std::size_t from, Start start) {
    return std::lower_bound(entries.begin(), entries.end(), from,
                            [&](const auto& entry, std::size_t at) { return start(entry) < at; });
}

std::size_t startOf(const TextRange& range) { return range.start; }
std::size_t startOf(std::size_t at) { return at; }

// Whether the word holds a stored ciphertext's envelope or a password hash.
// Marks inside it come from the index; one at its start needs no byte before it.
bool markedWord(Text& scanned, TextRange word) {
    const std::string_view text = scanned.view();
    if (word.empty()) return false;
    const std::size_t at = word.start;
    if (envelopeAt(text, at, word.end) || (cryptAt(text, at, word.end) && word.size() >= cryptBytes) ||
        schemeAt(text, at, word.end) || (md5Digits(text, at) && md5Ends(text, at, word.end)))
        return true;
    const Text::Marks& marks = scanned.marks();
    const auto inside = [&](const auto& entries) {
        return firstFrom(entries, at + 1, [](const auto& entry) { return startOf(entry); });
    };
    // Entries that start inside the word but end past it are few: marks are
    // short, and envelopes and schemes do not overlap one another.
    for (auto entry = inside(marks.envelopes); entry != marks.envelopes.end() && entry->start < word.end; ++entry)
        if (entry->end <= word.end) return true;
    if (const auto crypt = inside(marks.crypts); crypt != marks.crypts.end() && *crypt + cryptBytes <= word.end)
        return true;
    for (auto entry = inside(marks.schemes); entry != marks.schemes.end() && entry->start < word.end; ++entry)
        if (entry->end < word.end) return true;
    // Only the word's first "scram-sha-" is asked about.
    const auto first = firstFrom(marks.scrams, at, [](std::size_t entry) { return entry; });
    if (first != marks.scrams.end() && *first + scram.size() <= word.end && startsWord(text, *first, at)) return true;
    for (auto entry = inside(marks.md5s); entry != marks.md5s.end() && *entry + md5Bytes <= word.end; ++entry)
        if (md5Ends(text, *entry, word.end)) return true;
    return false;
}

// Hex lines under a `$NAME;1.1;CIPHER` header, as vault files are written.
bool underVaultHeader(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    const std::string_view value = text.substr(range.start, range.size());
    if (!std::all_of(value.begin(), value.end(), [](char c) { return isHex(c) || isBlank(c); })) return false;
    const std::size_t start = scanned.lineStart(scanned.hexRunStart(range.start), leadReach);
    if (start >= text.size() || text[start] != '$') return false;
    return scanned.vaultHeaderAt(start);
}

// Long blobs whose leading bytes are a sealing tool's version mark, under a
// key that says they are encrypted, and KMS ciphertext blobs.
bool sealedBlob(Text& scanned, TextRange range, TextRange word) {
    constexpr std::size_t blobBytes = 100;
    constexpr std::string_view encrypted = "encrypted";
    const std::string_view text = scanned.view();
    const Text::Marks& marks = scanned.marks();
    std::size_t start = range.end - word.size();
    // The run after the candidate holds no blank, so a ": " lies before its end.
    if (range.end >= 2) {
        const auto after = std::upper_bound(marks.colonSpaces.begin(), marks.colonSpaces.end(), range.end - 2);
        if (after != marks.colonSpaces.begin() && *std::prev(after) >= start) start = *std::prev(after) + 2;
    }
    // Only whether the value reaches a blob's length matters: the walk stops
    // there, not at the end of a run that every candidate in it would walk again.
    std::size_t end = range.end;
    while (end < text.size() && end < start + blobBytes && !isBlank(text[end]) && text[end] != '"' && text[end] != '\'')
        ++end;
    const std::string_view value = text.substr(start, end - start);
    if (value.size() >= blobBytes && value.starts_with("AQICAH")) return true;
    if (value.size() < blobBytes || !(value.starts_with("AgA") || value.starts_with("AgB"))) return false;
    const std::size_t from = start > 4 * leadReach ? start - 4 * leadReach : 0;
    const auto mark = std::lower_bound(marks.encrypted.begin(), marks.encrypted.end(), from);
    return mark != marks.encrypted.end() && *mark + encrypted.size() <= start;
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

void Text::indexLines() {
    if (newlines_) return;
    newlines_.emplace();
    for (std::size_t n = text_.find('\n'); n != std::string_view::npos; n = text_.find('\n', n + 1))
        newlines_->push_back(n);
}

std::size_t Text::lineStart(std::size_t at, std::size_t reach) {
    indexLines();
    const std::size_t from = at > reach ? at - reach : 0;
    const auto after = std::lower_bound(newlines_->begin(), newlines_->end(), at);
    if (after == newlines_->begin() || *std::prev(after) < from) return from;
    return *std::prev(after) + 1;
}

std::size_t Text::lineEnd(std::size_t at) {
    indexLines();
    const auto feed = std::lower_bound(newlines_->begin(), newlines_->end(), at);
    return feed == newlines_->end() ? text_.size() : *feed;
}

TextRange Text::word(TextRange value, std::size_t reach) {
    if (!breaks_) {
        breaks_.emplace();
        for (std::size_t at = 0; at < text_.size(); ++at) {
            const char c = text_[at];
            if (isBlank(c) || c == '"' || c == '\'' || c == '`') breaks_->push_back(at);
        }
    }
    const std::size_t floor = value.start > reach ? value.start - reach : 0;
    const auto after = std::lower_bound(breaks_->begin(), breaks_->end(), value.start);
    const std::size_t start = after != breaks_->begin() && *std::prev(after) >= floor ? *std::prev(after) + 1 : floor;
    return {start, std::min(value.end, start + 2 * reach)};
}

std::size_t Text::hexRunStart(std::size_t at) {
    const auto inRun = [&](std::size_t i) { return isHex(text_[i]) || isBlank(text_[i]); };
    std::size_t start = at;
    while (start > 0 && inRun(start - 1)) {
        // Inside the run walked last time: it starts where that one did.
        if (start > hexRun_.start && start <= hexRun_.end) {
            start = hexRun_.start;
            break;
        }
        --start;
    }
    hexRun_ = start == hexRun_.start ? TextRange{start, std::max(hexRun_.end, at)} : TextRange{start, at};
    return start;
}

bool Text::vaultHeaderAt(std::size_t start) {
    if (!header_ || header_->first != start) {
        const std::string_view header = text_.substr(start, lineEnd(start) - start);
        header_.emplace(start, std::count(header.begin(), header.end(), ';') >= 2);
    }
    return header_->second;
}

const Text::Marks& Text::marks() {
    if (marks_) return *marks_;
    marks_.emplace();
    Marks& marks = *marks_;
    const std::size_t size = text_.size();
    // One pass, looking closer only at the bytes a mark starts with.
    for (std::size_t at = 0; at < size; ++at) {
        switch (lowerAscii(text_[at])) {
        case 'e':
            if (markAt(text_, at, size, "encrypted")) marks.encrypted.push_back(at);
            [[fallthrough]];
        case 'v':
            if (const std::optional<std::size_t> end = envelopeAt(text_, at, size); end && follows(text_, at))
                marks.envelopes.push_back({at, *end});
            break;
        case '$':
            if (follows(text_, at) && cryptAt(text_, at, size)) marks.crypts.push_back(at);
            break;
        case '{':
            if (follows(text_, at))
                if (const std::optional<std::size_t> close = schemeAt(text_, at, size))
                    marks.schemes.push_back({at, *close});
            break;
        case 's':
            if (markAt(text_, at, size, scram)) marks.scrams.push_back(at);
            break;
        case 'm':
            if (follows(text_, at) && md5Digits(text_, at)) marks.md5s.push_back(at);
            break;
        case ':':
            if (at + 1 < size && text_[at + 1] == ' ') marks.colonSpaces.push_back(at);
            break;
        default: break;
        }
    }
    return marks;
}

bool Text::holdsKeyType() {
    if (!keyType_) keyType_ = text_.find("\"kty\"") != std::string_view::npos;
    return *keyType_;
}

bool covers(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    if (range.empty() || range.end > text.size()) return false;
    if (statedLength(text.substr(range.start, range.size()))) return true;
    const TextRange whole = scanned.word(range, leadReach);
    return markedWord(scanned, whole) || sealedBlob(scanned, range, whole) || publicMaterial(scanned, range) ||
           scanned.insideArmour(range.start) || underVaultHeader(scanned, range);
}

} // namespace mulvo::NotSecret
