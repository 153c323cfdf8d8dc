#include "engine/NotSecret.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/ByteRuns.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mulvo::NotSecret {

namespace {

// How far back the setting a value belongs to is looked for.
constexpr std::size_t leadReach = 512;

// Larger rooms of marks are given back: a rare huge text must not stay held.
constexpr std::size_t keptRoom = std::size_t{1} << 20;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// ASCII tables, looked up in place: the library's tests are calls, and every
// candidate walks its setting's name.
constexpr std::array<bool, 256> digitBytes = byteTable("0123456789");
constexpr std::array<bool, 256> alnumBytes =
    byteTable("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", digitBytes);
constexpr std::array<bool, 256> hexBytes = byteTable("ABCDEFabcdef", digitBytes);
constexpr std::array<bool, 256> nameBytes = byteTable("_-.", alnumBytes);
// The bytes of a setting's name, 'p' in either case apart: a name that says
// "public" holds one, and most names are walked without.
constexpr unsigned nameByte = 1, nameP = 2;
constexpr std::array<std::uint8_t, 256> nameClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t c = 0; c < 256; ++c) classes[c] = nameBytes[c] ? nameByte : 0;
    classes['p'] = classes['P'] = nameByte | nameP;
    return classes;
}();
// What stands between a setting's name and its value.
constexpr std::array<bool, 256> beforeValueBytes = byteTable("\"' \t:=");
bool isAlnum(char c) { return alnumBytes[static_cast<unsigned char>(c)]; }
bool isHex(char c) { return hexBytes[static_cast<unsigned char>(c)]; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// The bytes of `range`, which lies inside `text`: the checks ask for each value
// several times, and substr's bounds test is no inline work.
std::string_view bytesOf(std::string_view text, TextRange range) { return {text.data() + range.start, range.size()}; }

// The offset of what a library search found in `text`, or npos.
std::size_t offsetIn(std::string_view text, const void* found) {
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string_view::npos;
}

// Where `needle` first stands in `text` from `from` on. memchr skips to the
// needle's first byte unlike its first (the 'B' of `-----BEGIN `), where the
// whole needle is compared: memmem read every byte, and a text of dashes
// holds a dash every few bytes.
std::size_t findIn(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size() || text.size() - from < needle.size()) return std::string_view::npos;
    const std::size_t key = std::min(needle.find_first_not_of(needle[0]), needle.size() - 1);
    // The last place the key byte of a whole needle can stand.
    const char* const last = text.data() + (text.size() - needle.size() + key);
    for (const char* at = text.data() + from + key; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, needle[key], static_cast<std::size_t>(last - at) + 1));
        if (at == nullptr) break;
        // The needle's first byte, before a call to compare the whole: most key bytes stand alone.
        if (at[-static_cast<std::ptrdiff_t>(key)] == needle[0] &&
            std::memcmp(at - key, needle.data(), needle.size()) == 0)
            return offsetIn(text, at - key);
    }
    return std::string_view::npos;
}

// The last line feed in [from, to), or npos. The library's search reads the
// bytes themselves: the candidates of a long line each look back up to
// `leadReach`, and the feeds' marks would classify every block on the way.
std::size_t lastFeed(std::string_view text, std::size_t from, std::size_t to) {
    if (from >= to) return std::string_view::npos;
    return offsetIn(text, ::memrchr(text.data() + from, '\n', to - from));
}

bool isLead(char c) { return c == ':' || c == '=' || c == '('; }

bool follows(std::string_view text, std::size_t at) { return at > 0 && isLead(text[at - 1]); }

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
    // Every envelope starts with 'e' or 'v', and most words with neither.
    if (at >= end || (lowerAscii(text[at]) != 'e' && lowerAscii(text[at]) != 'v')) return std::nullopt;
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

// Where words break (the Break mark), and how far back they are read byte by byte.
constexpr std::array<bool, 256> breakBytes = byteTable(" \t\r\n\"'`");
constexpr std::size_t nearBytes = 16;
// Every mark inside a word but at its start follows one of ':', '=' or '('
// there, or holds a '-' ("scram-sha-"); a short word is read for them itself.
constexpr std::array<bool, 256> leadOrDashBytes = byteTable(":=(-");
constexpr std::size_t shortWord = 64;
// The first bytes of the marks after a lead: envelopes, crypt ids, schemes, md5.
constexpr std::array<bool, 256> afterLeadBytes = byteTable("eEvVmM${");

// Whether a short word may hold a mark past its first byte: a lead and the
// first byte of a mark after it, or a dash. A value's word holds a lead or
// two (`key=...`, `u:...@`), seldom one followed by such a byte.
bool mayHoldInnerMark(std::string_view text, TextRange word) {
    for (std::size_t at = firstStop(leadOrDashBytes, text, word.start, word.end); at < word.end;
         at = firstStop(leadOrDashBytes, text, at + 1, word.end))
        if (text[at] == '-' || (at + 1 < word.end && afterLeadBytes[static_cast<unsigned char>(text[at + 1])]))
            return true;
    return false;
}

// A bit for each of 64 bytes of a text (the first lowest) in each class of
// bytes that the marks start with or need next; letters in either case. The
// marks after a lead share one class, `stored`, as they are tested on their
// own byte anyway: a class costs a mask per 16 bytes, in every block asked about.
struct ByteClasses {
    std::uint64_t breaks = 0, feeds = 0, leads = 0, colons = 0;
    std::uint64_t stored = 0; // e, v, m, '$', '{'
    std::uint64_t e = 0, n = 0, s = 0, c = 0;
};

ByteClasses classify(const char* bytes) {
    ByteClasses in;
#if defined(__SSE2__)
    for (std::size_t lane = 0; lane < 4; ++lane) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * lane));
        // Only 'A'-'Z' and 'a'-'z' fold onto a lower-case letter.
        const __m128i folded = _mm_or_si128(raw, _mm_set1_epi8(0x20));
        const auto bits = [&](__m128i equal) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(equal))} << (16 * lane);
        };
        const auto is = [&](char c) { return _mm_cmpeq_epi8(raw, _mm_set1_epi8(c)); };
        const auto isLetter = [&](char c) { return _mm_cmpeq_epi8(folded, _mm_set1_epi8(c)); };
        const __m128i colon = is(':'), feed = is('\n'), e = isLetter('e');
        const __m128i blank = _mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(is('\r'), feed));
        const __m128i quote = _mm_or_si128(_mm_or_si128(is('"'), is('\'')), is('`'));
        in.breaks |= bits(_mm_or_si128(blank, quote));
        in.feeds |= bits(feed);
        in.leads |= bits(_mm_or_si128(_mm_or_si128(colon, is('=')), is('(')));
        in.colons |= bits(colon);
        in.stored |= bits(
            _mm_or_si128(_mm_or_si128(_mm_or_si128(e, isLetter('v')), isLetter('m')), _mm_or_si128(is('$'), is('{'))));
        in.e |= bits(e);
        in.n |= bits(isLetter('n'));
        in.s |= bits(isLetter('s'));
        in.c |= bits(isLetter('c'));
    }
#else
    for (std::size_t at = 0; at < 64; ++at) {
        const char c = bytes[at];
        const char lower = lowerAscii(c);
        const auto bit = [&](bool holds) { return std::uint64_t{holds} << at; };
        in.breaks |= bit(isBlank(c) || c == '"' || c == '\'' || c == '`');
        in.feeds |= bit(c == '\n');
        in.leads |= bit(isLead(c));
        in.colons |= bit(c == ':');
        in.stored |= bit(lower == 'e' || lower == 'v' || lower == 'm' || c == '$' || c == '{');
        in.e |= bit(lower == 'e');
        in.n |= bit(lower == 'n');
        in.s |= bit(lower == 's');
        in.c |= bit(lower == 'c');
    }
#endif
    return in;
}

// Whether the word holds a stored ciphertext's envelope or a password hash.
// Marks inside it come from the index; one at its start needs no byte before it.
bool markedWord(Text& scanned, TextRange word) {
    const std::string_view text = scanned.view();
    if (word.empty()) return false;
    const std::size_t at = word.start;
    // The forms at the word's start begin with 'e', 'v', '$', '{' or 'm'; most words with none.
    const char head = lowerAscii(text[at]);
    if ((head == 'e' || head == 'v' || head == '$' || head == '{' || head == 'm') &&
        (envelopeAt(text, at, word.end) || (cryptAt(text, at, word.end) && word.size() >= cryptBytes) ||
         schemeAt(text, at, word.end) || (md5Digits(text, at) && md5Ends(text, at, word.end))))
        return true;
    // Read only where its first marks are not found yet: the reading saves finding them.
    if (word.size() <= shortWord && !scanned.marksFoundAt(at) && !mayHoldInnerMark(text, word)) return false;
    if (scanned.first(Text::Stored, at, word.end) == std::string_view::npos) return false;
    // The marks starting inside the word (before the last bytes a mark needs).
    const auto each = [&](Text::Mark mark, std::size_t from, std::size_t bytes, auto test) {
        if (word.end < bytes) return false;
        for (std::size_t entry = scanned.first(mark, from, word.end - bytes + 1); entry != std::string_view::npos;
             entry = scanned.first(mark, entry + 1, word.end - bytes + 1))
            if (test(entry)) return true;
        return false;
    };
    // Those that start inside the word but end past it are few: marks are
    // short, and envelopes and schemes do not overlap one another.
    if (each(Text::Envelope, at + 1, 1, [&](std::size_t entry) {
            const std::optional<std::size_t> end = envelopeAt(text, entry, text.size());
            return end && *end <= word.end;
        }))
        return true;
    if (scanned.first(Text::Crypt, at + 1, word.end >= cryptBytes ? word.end - cryptBytes + 1 : 0) !=
        std::string_view::npos)
        return true;
    if (each(Text::Scheme, at + 1, 1, [&](std::size_t entry) {
            const std::optional<std::size_t> close = schemeAt(text, entry, text.size());
            return close && *close < word.end;
        }))
        return true;
    // Only the word's first "scram-sha-" is asked about.
    if (word.end >= scram.size())
        if (const std::size_t first = scanned.first(Text::Scram, at, word.end - scram.size() + 1);
            first != std::string_view::npos && startsWord(text, first, at))
            return true;
    return each(Text::Md5, at + 1, md5Bytes, [&](std::size_t entry) { return md5Ends(text, entry, word.end); });
}

// Hex lines under a `$NAME;1.1;CIPHER` header, as vault files are written.
bool underVaultHeader(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    const std::string_view value = bytesOf(text, range);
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
    std::size_t start = range.end - word.size();
    // Only whether the value reaches a blob's length matters: the walk stops
    // there, not at the end of a run that every candidate in it would walk again.
    const auto walk = [&](std::size_t end) {
        while (end < text.size() && end < start + blobBytes && !isBlank(text[end]) && text[end] != '"' &&
               text[end] != '\'')
            ++end;
        return end;
    };
    std::size_t end = walk(range.end);
    // A ": " would only start the value later, where it ends no later: too short stays too short.
    if (end - start < blobBytes) return false;
    // The run after the candidate holds no blank, so a ": " lies before its end.
    if (range.end >= 2)
        if (const std::size_t colon = scanned.last(Text::ColonSpace, start, range.end - 1);
            colon != std::string_view::npos) {
            start = colon + 2;
            end = walk(end);
        }
    const std::string_view value = text.substr(start, end - start);
    if (value.size() >= blobBytes && value.starts_with("AQICAH")) return true;
    if (value.size() < blobBytes || !(value.starts_with("AgA") || value.starts_with("AgB"))) return false;
    const std::size_t from = start > 4 * leadReach ? start - 4 * leadReach : 0;
    return start >= encrypted.size() &&
           scanned.first(Text::Encrypted, from, start - encrypted.size() + 1) != std::string_view::npos;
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
    const std::string_view value = bytesOf(text, range);
    if (value.size() > 4 && bytesOf(value, {1, 4}) == "pub" && std::isdigit(static_cast<unsigned char>(value[4])))
        return true;
    if (publishable(value)) return true;
    if (const std::string_view before = bytesOf(text, {0, range.start});
        before.ends_with('>') && (before.ends_with("<Modulus>") || before.ends_with("<Exponent>")))
        return true;
    // No walk back below passes a line feed: the reach is their only bound.
    const std::size_t start = range.start > leadReach ? range.start - leadReach : 0;
    // The setting's own name, not whatever else the line says before it.
    std::size_t nameEnd = range.start;
    while (nameEnd > start && beforeValueBytes[static_cast<unsigned char>(text[nameEnd - 1])]) --nameEnd;
    std::size_t nameStart = nameEnd;
    unsigned classes = 0;
    for (; nameStart > start; --nameStart) {
        const unsigned byteClass = nameClasses[static_cast<unsigned char>(text[nameStart - 1])];
        if (byteClass == 0) break;
        classes |= byteClass;
    }
    // A name that says public, unless it also says secret, private or pass. Most
    // names say neither: the others are looked for only in one that says public.
    constexpr std::string_view publicWord = "public";
    bool publicName = false;
    for (std::size_t at = nameStart; (classes & nameP) != 0 && !publicName && at + publicWord.size() <= nameEnd; ++at)
        publicName = (text[at] | 0x20) == 'p' && markAt(text, at, nameEnd, publicWord);
    bool secretName = false;
    for (std::size_t at = publicName ? nameStart : nameEnd; at < nameEnd && !secretName; ++at) {
        const char c = lowerAscii(text[at]);
        if (c == 's') secretName = markAt(text, at, nameEnd, "secret");
        if (c == 'p') secretName = markAt(text, at, nameEnd, "private") || markAt(text, at, nameEnd, "pass");
    }
    if (!secretName && publicName) return true;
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

bool Text::insideAnyArmour(std::size_t at) {
    if (!armours_) {
        // Each block runs from the end of its label to the end of its END
        // line's dashes or to the next BEGIN, whichever comes first.
        constexpr std::string_view begin = "-----BEGIN ", dashes = "-----", end = "-----END";
        std::vector<std::size_t> begins, ends;
        for (std::size_t b = findIn(text_, begin, 0); b != std::string_view::npos; b = findIn(text_, begin, b + 1))
            begins.push_back(b);
        armours_.emplace();
        bool endsFound = false;
        for (std::size_t i = 0; i < begins.size(); ++i) {
            const std::size_t labelStart = begins[i] + begin.size();
            const std::size_t labelEnd = text_.find(dashes, labelStart);
            if (labelEnd == std::string_view::npos) break;
            const std::string_view label = text_.substr(labelStart, labelEnd - labelStart);
            if (!label.ends_with("MESSAGE") && !label.ends_with("ENCRYPTED FILE")) continue;
            // Only an armour's label needs its END: a text of private keys is not searched for them.
            if (!std::exchange(endsFound, true))
                for (std::size_t e = findIn(text_, end, 0); e != std::string_view::npos; e = findIn(text_, end, e + 1))
                    ends.push_back(e);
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
    const std::size_t from = at > reach ? at - reach : 0;
    std::size_t feed = std::string_view::npos;
    if (from >= lastFeed_.from && at >= lastFeed_.to) {
        // Only the bytes past the last answer's span are new.
        feed = lastFeed(text_, std::max(from, lastFeed_.to), std::min(at, text_.size()));
        if (feed == std::string_view::npos && lastFeed_.feed != std::string_view::npos && lastFeed_.feed >= from)
            feed = lastFeed_.feed;
    } else {
        feed = lastFeed(text_, from, std::min(at, text_.size()));
    }
    lastFeed_ = {from, at, feed};
    return feed != std::string_view::npos ? feed + 1 : from;
}

std::size_t Text::lineEnd(std::size_t at) {
    const std::size_t feed = first(LineFeed, at, text_.size());
    return feed != std::string_view::npos ? feed : text_.size();
}

TextRange Text::word(TextRange value, std::size_t reach) {
    const std::size_t floor = value.start > reach ? value.start - reach : 0;
    // Most words start a few bytes before their value: those bytes are read
    // themselves, and the marks only beyond them.
    const std::size_t near = value.start - std::min(value.start - floor, nearBytes);
    std::size_t wordBreak = std::string_view::npos;
    for (std::size_t at = value.start; at > near && wordBreak == std::string_view::npos; --at)
        if (breakBytes[static_cast<unsigned char>(text_[at - 1])]) wordBreak = at - 1;
    if (wordBreak == std::string_view::npos) wordBreak = last(Break, floor, near);
    const std::size_t start = wordBreak != std::string_view::npos ? wordBreak + 1 : floor;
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

Text::Room& Text::spareRoom() {
    thread_local Room room;
    return room;
}

Text::~Text() {
    Room& spare = spareRoom();
    if (!marks_.blocks || marks_.count * sizeof(Block) > keptRoom || marks_.count <= spare.count) return;
    // The marks tell where the text holds what: the filled runs of blocks are
    // wiped before the room is kept.
    for (std::size_t word = 0; word < marks_.found.size(); ++word)
        for (std::uint64_t left = marks_.found[word]; left != 0;) {
            const int first = std::countr_zero(left);
            const int run = std::countr_one(left >> first);
            ::explicit_bzero(&marks_.blocks[word * 64 + static_cast<std::size_t>(first)],
                             static_cast<std::size_t>(run) * sizeof(Block));
            left = run + first == 64 ? 0 : left & (~std::uint64_t{0} << (first + run));
        }
    std::swap(marks_, spare);
}

const Text::Block& Text::fill(std::size_t index) {
    if (!marks_.blocks) {
        const std::size_t count = (text_.size() + blockBytes - 1) / blockBytes;
        // A Text made while another lives, or for a longer text, takes a room of its own.
        if (Room& spare = spareRoom(); spare.count >= count) {
            std::swap(marks_, spare);
        } else {
            // Left unwritten: only the blocks candidates ask about are ever filled.
            marks_.blocks = std::make_unique_for_overwrite<Block[]>(count);
            marks_.count = count;
        }
        marks_.found.assign((count + 63) / 64, 0);
    }
    marks_.blocks[index] = findMarks(index);
    marks_.found[index / 64] |= std::uint64_t{1} << (index % 64);
    return marks_.blocks[index];
}

Text::Block Text::findMarks(std::size_t index) const {
    const std::size_t base = index * blockBytes;
    const std::size_t size = text_.size();
    const std::size_t count = std::min(blockBytes, size - base);
    ByteClasses bytes;
    if (count == blockBytes) {
        bytes = classify(text_.data() + base);
    } else {
        std::array<char, blockBytes> padded{};
        std::copy_n(text_.data() + base, count, padded.begin());
        bytes = classify(padded.data());
    }
    const std::uint64_t inText = count == blockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    const std::uint64_t follows = ((bytes.leads << 1) | std::uint64_t{base > 0 && isLead(text_[base - 1])}) & inText;
    // Where a mark's second byte is the next block's first, the test below reads it.
    const std::uint64_t lastByte = std::uint64_t{1} << (blockBytes - 1);
    const auto thenByte = [&](std::uint64_t next) { return ((next >> 1) | lastByte) & inText; };
    // The candidates `test` keeps.
    const auto kept = [&](std::uint64_t candidates, auto test) {
        for (std::uint64_t left = candidates; left != 0; left &= left - 1) {
            const int bit = std::countr_zero(left);
            if (!test(base + static_cast<std::size_t>(bit))) candidates &= ~(std::uint64_t{1} << bit);
        }
        return candidates;
    };
    Block marks{};
    marks[Break] = bytes.breaks & inText;
    marks[LineFeed] = bytes.feeds & inText;
    // Colons are few: each is tested for its space.
    marks[ColonSpace] = kept(bytes.colons, [&](std::size_t at) { return at + 1 < size && text_[at + 1] == ' '; });
    marks[Encrypted] =
        kept(bytes.e & thenByte(bytes.n), [&](std::size_t at) { return markAt(text_, at, size, "encrypted"); });
    // Each test reads its own first byte.
    const std::uint64_t stored = follows & bytes.stored;
    marks[Envelope] = kept(stored, [&](std::size_t at) { return envelopeAt(text_, at, size).has_value(); });
    marks[Crypt] = kept(stored, [&](std::size_t at) { return cryptAt(text_, at, size); });
    marks[Scheme] = kept(stored, [&](std::size_t at) { return schemeAt(text_, at, size).has_value(); });
    marks[Md5] = kept(stored, [&](std::size_t at) { return md5Digits(text_, at); });
    marks[Scram] = kept(bytes.s & thenByte(bytes.c), [&](std::size_t at) { return markAt(text_, at, size, scram); });
    marks[Stored] = marks[Envelope] | marks[Crypt] | marks[Scheme] | marks[Md5] | marks[Scram];
    return marks;
}

std::size_t Text::first(Mark mark, std::size_t from, std::size_t to) {
    to = std::min(to, text_.size());
    while (from < to) {
        const std::size_t index = from / blockBytes, base = index * blockBytes;
        std::uint64_t bits = block(index)[mark] >> (from - base);
        if (const std::size_t span = std::min(to, base + blockBytes) - from; span < blockBytes)
            bits &= (std::uint64_t{1} << span) - 1;
        if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
        from = base + blockBytes;
    }
    return std::string_view::npos;
}

std::size_t Text::last(Mark mark, std::size_t from, std::size_t to) {
    to = std::min(to, text_.size());
    while (from < to) {
        const std::size_t index = (to - 1) / blockBytes, base = index * blockBytes;
        // The bits of [max(from, base), to), shifted up to the top.
        std::uint64_t bits = block(index)[mark] << (base + blockBytes - to);
        if (from > base) bits &= ~std::uint64_t{0} << (from - base + (base + blockBytes - to));
        if (bits != 0) return to - 1 - static_cast<std::size_t>(std::countl_zero(bits));
        to = base;
    }
    return std::string_view::npos;
}

bool Text::holdsKeyType() {
    if (!keyType_) keyType_ = text_.find("\"kty\"") != std::string_view::npos;
    return *keyType_;
}

bool covers(Text& scanned, TextRange range) {
    const std::string_view text = scanned.view();
    if (range.empty() || range.end > text.size()) return false;
    if (statedLength(bytesOf(text, range))) return true;
    const TextRange whole = scanned.word(range, leadReach);
    return markedWord(scanned, whole) || sealedBlob(scanned, range, whole) || publicMaterial(scanned, range) ||
           scanned.insideArmour(range.start) || underVaultHeader(scanned, range);
}

} // namespace mulvo::NotSecret
