#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Unicode.h"
#include "engine/Base64Url.h"
#include "engine/ByteRuns.h"
#include "engine/Builtins.h"
#include "engine/Placeholder.h"
#include "engine/SecretScanner.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constexpr std::size_t minTokenBytes = 24;
constexpr std::size_t maxTokenBytes = 512;
constexpr std::size_t contextBytes = 48; // how far back "verif" and "public" reach

// Looked up, not compared: every byte of every text goes through this test.
constexpr std::array<bool, 256> delimiters = byteTable("\t\n\r \"'()<>`");

bool isDelimiter(unsigned char c) { return delimiters[c]; }

constexpr std::array<bool, 256> entropyTokenBytes =
    byteTable("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-./_~");

bool isEntropyTokenByte(unsigned char c) { return entropyTokenBytes[c]; }

// What ends a run of token bytes, and the dash.
constexpr std::array<bool, 256> runStops = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) table[c] = !entropyTokenBytes[c] || c == '-';
    return table;
}();

// Whether `mark` (in lower case) starts at `at`, its ASCII letters in either case.
bool foldedAt(std::string_view text, std::size_t at, std::string_view mark) {
    if (text.size() - at < mark.size()) return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
        if (static_cast<char>(text[at + i] | (isAsciiLetter(static_cast<unsigned char>(text[at + i])) ? 0x20 : 0)) !=
            mark[i])
            return false;
    return true;
}

// A chunk whose tokens are no secrets: an address (`://`), a data URL or base64
// payload, a password hash in crypt form (`$2b$12$...`, `$argon2id$v=19$...`,
// `$6$salt$...`) or a SCRAM verifier, the hash of a secret. Each mark but the
// crypt form's holds one of ':', ',' and '-' at a known place: the walk that
// splits the chunk into token runs asks this at each of those bytes it meets.
bool cryptForm(std::string_view chunk) {
    if (chunk.front() != '$') return false;
    const std::size_t second = chunk.find('$', 1);
    return second != std::string_view::npos && second <= 16;
}

bool markAt(std::string_view chunk, std::size_t at) {
    const auto endsWith = [&](std::string_view mark, std::size_t place) {
        return at >= place && foldedAt(chunk, at - place, mark);
    };
    switch (chunk[at]) {
    case ':': return chunk.substr(at, 3) == "://" || endsWith("data:", 4);
    case ',': return endsWith("base64,", 6);
    case '-': return endsWith("scram-sha-", 5);
    default: return false;
    }
}

#if defined(__SSE2__)
// A bit for each of the 16 bytes at `at` that may be a delimiter: the bytes up
// to ')' and '<', '>', '`'.
unsigned delimiterCandidates(const char* at) { return stopCandidates<')', '<', '>', '`'>(at); }
#endif

// The first delimiter at or after `from`, or the text's size: sixteen bytes a step.
std::size_t nextDelimiter(std::string_view text, std::size_t from) {
    return firstStopOfFew<')', '<', '>', '`'>(delimiters, text, from);
}

// The offset after the last delimiter among the minTokenBytes bytes at `at`, or
// 0 when they hold none.
std::size_t pastLastDelimiter(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
    // Two overlapping steps of sixteen cover the 24 bytes.
    static_assert(minTokenBytes == 24);
    for (std::uint32_t candidates =
             delimiterCandidates(text.data() + at) | (delimiterCandidates(text.data() + at + 8) << 8);
         candidates != 0;) {
        const int last = 31 - std::countl_zero(candidates);
        if (isDelimiter(static_cast<unsigned char>(text[at + static_cast<std::size_t>(last)])))
            return static_cast<std::size_t>(last) + 1;
        candidates &= ~(std::uint32_t{1} << last);
    }
    return 0;
#else
    std::size_t past = minTokenBytes;
    while (past > 0 && !isDelimiter(static_cast<unsigned char>(text[at + past - 1]))) --past;
    return past;
#endif
}

// The next chunk (a run without delimiters) of at least minTokenBytes bytes at or
// after `from`, which starts a chunk. The first stretch of minTokenBytes bytes is
// read at once: its last delimiter rules out every chunk starting before it, so
// the short words of prose are stepped over, not read one by one.
std::optional<TextRange> nextLongChunk(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    while (n - from >= minTokenBytes) {
        if (const std::size_t past = pastLastDelimiter(text, from)) {
            from += past;
            continue;
        }
        return TextRange{from, nextDelimiter(text, from + minTokenBytes)};
    }
    return std::nullopt;
}

// Runs of 24 to 512 token bytes, in chunks that are no address, data URL or base64 payload.
std::vector<TextRange> candidates(std::string_view text) {
    std::vector<TextRange> found;
    std::size_t from = 0;
    while (const std::optional<TextRange> long_ = nextLongChunk(text, from)) {
        const std::size_t chunkStart = long_->start;
        from = long_->end;
        const std::string_view chunk = text.substr(chunkStart, long_->size());
        if (cryptForm(chunk)) continue;
        // The chunk's runs are taken back if a mark turns up after them.
        const std::size_t kept = found.size();
        bool marked = false;
        std::size_t j = 0;
        while (j < chunk.size() && !marked) {
            for (; j < chunk.size() && !isEntropyTokenByte(static_cast<unsigned char>(chunk[j])); ++j)
                if (markAt(chunk, j)) marked = true;
            // Token runs are long in a long chunk: read eight bytes a step, stopped
            // at a dash too, the one token byte a mark holds.
            const std::size_t runStart = j;
            for (j = firstStop(runStops, chunk, j, chunk.size()); j < chunk.size() && chunk[j] == '-';
                 j = firstStop(runStops, chunk, j + 1, chunk.size()))
                if (markAt(chunk, j)) marked = true;
            const std::size_t length = j - runStart;
            if (length >= minTokenBytes && length <= maxTokenBytes)
                found.push_back(TextRange{chunkStart + runStart, chunkStart + j});
        }
        if (marked) found.resize(kept);
    }
    return found;
}

// PEM blocks, from a begin line to just after the next end marker (or the text's end).
std::vector<TextRange> keyBlocks(const Lower& lower) {
    std::vector<TextRange> blocks;
    std::optional<std::size_t> begin = lower.find(TextMarker::pemBegin, 0);
    while (begin) {
        const std::optional<std::size_t> end = lower.find(TextMarker::pemEnd, *begin + 10);
        const std::size_t blockEnd = end ? *end + 8 : lower.size();
        blocks.push_back(TextRange{*begin, blockEnd});
        begin = lower.find(TextMarker::pemBegin, blockEnd);
    }
    return blocks;
}

// Whether needle starts anywhere in [from, before): only that stretch is searched,
// so many candidates cost no more than their own neighbourhoods.
bool startsBetween(const Lower& lower, std::string_view needle, std::size_t from, std::size_t before) {
    const std::size_t end = std::min(lower.size(), before + needle.size() - 1);
    if (end <= from) return false;
    return contains(lower.bytes().substr(from, end - from), needle);
}

bool startsWithHashPrefix(std::string_view token) {
    std::string head(token.substr(0, 7));
    for (char& c : head)
        if (isAsciiUpper(static_cast<unsigned char>(c))) c = static_cast<char>(c + 0x20);
    for (std::string_view prefix : {"sha1-", "sha256-", "sha384-", "sha512-", "md5-"})
        if (head.starts_with(prefix)) return true;
    return false;
}

// "abc_..." and the like: a short lower-case prefix names a provider's format.
bool hasLowerCasePrefix(std::string_view token) {
    const std::size_t underscore = token.find('_');
    if (underscore == std::string_view::npos || underscore < 2 || underscore > 10) return false;
    for (std::size_t i = 0; i < underscore; ++i)
        if (!isAsciiLower(static_cast<unsigned char>(token[i]))) return false;
    return true;
}

bool isWordLike(std::string_view segment) {
    if (segment.size() < 2) return false;
    bool upper = false;
    for (unsigned char c : segment) {
        if (!(isAsciiLetter(c) || c == '-' || c == '_')) return false;
        upper = upper || isAsciiUpper(c);
    }
    return !upper || wordFraction(segment) >= 0.65;
}

// Paths and dotted names: most of their segments read as words.
bool isPathOrDottedName(std::string_view token) {
    if (token.find_first_of("./") == std::string_view::npos) return false;
    std::size_t segments = 0;
    std::size_t wordLike = 0;
    std::size_t i = 0;
    while (i <= token.size()) {
        const std::size_t stop = std::min(token.find_first_of("./", i), token.size());
        if (stop > i) {
            ++segments;
            if (isWordLike(token.substr(i, stop - i))) ++wordLike;
        }
        i = stop + 1;
    }
    return wordLike >= 1 && segments <= 2 * wordLike;
}

std::size_t classRuns(std::string_view token) {
    enum Class { digit, upper, lower, other };
    const auto classOf = [](unsigned char c) {
        return isAsciiDigit(c) ? digit : isAsciiUpper(c) ? upper : isAsciiLower(c) ? lower : other;
    };
    std::size_t runs = 1;
    for (std::size_t i = 1; i < token.size(); ++i) {
        const Class previous = classOf(static_cast<unsigned char>(token[i - 1]));
        const Class current = classOf(static_cast<unsigned char>(token[i]));
        if (current != previous && !(current == lower && previous == upper)) ++runs;
    }
    return runs;
}

// A checksum, signature digest or key fingerprint: named by a hash prefix right
// before the token (`SHA256:`, `h1:`, `sha1:`) or by a word shortly before it.
bool isDigest(const Lower& lower, const TextRange& token, std::size_t w) {
    const std::string_view before = lower.bytes().substr(0, token.start);
    for (std::string_view prefix : {"sha256:", "sha384:", "sha512:", "sha1:", "md5:", "h1:"})
        if (before.ends_with(prefix)) return true;
    for (std::string_view word : {"digest", "checksum", "fingerprint", "integrity"})
        if (startsBetween(lower, word, w, token.start)) return true;
    return false;
}

// Base64 of something public: ordinary text, JSON or YAML, or the DER of a
// certificate or public key (a sequence that opens with a sequence, where a
// private key opens with its version number).
bool isPublicBase64(std::string_view text, const TextRange& token) {
    const std::optional<std::string> decoded =
        Base64Url::decode(text.substr(token.start, token.size()), Base64Url::Padding::refused);
    if (!decoded || decoded->size() < 16) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>((*decoded)[i]); };
    if (byte(0) == 0x30) {
        std::size_t i = 1;
        if (byte(i) & 0x80) i += byte(i) & 0x7F; // long form: the length's own bytes
        return i + 1 < decoded->size() && byte(i + 1) == 0x30;
    }
    if (!Unicode::isValidUTF8(*decoded)) return false;
    for (std::size_t i = 0; i < decoded->size(); ++i) {
        const unsigned char c = byte(i);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        if (c == 0x7F) return false;
    }
    return true;
}

} // namespace

double wordFraction(std::string_view text) {
    // Prose and names never wedge a word between two of these; generated keys
    // (lower-case letters, digits and symbols) do it all the time.
    const auto isKeySymbol = [&](std::size_t at) {
        return std::string_view("!#$%&*=?@^|").find(text[at]) != std::string_view::npos;
    };
    std::size_t letters = 0;
    std::size_t wordLetters = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isAsciiLetter(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const bool capital = isAsciiUpper(static_cast<unsigned char>(text[i]));
        const std::size_t start = i++;
        while (i < text.size() && isAsciiLower(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t length = i - start;
        letters += length;
        const bool wedged = start > 0 && i < text.size() && isKeySymbol(start - 1) && isKeySymbol(i);
        if (length - (capital ? 1 : 0) > 2 && !wedged) wordLetters += length;
    }
    return letters == 0 ? 0.0 : static_cast<double>(wordLetters) / static_cast<double>(letters);
}

bool looksRandom(std::string_view token) {
    if (token.empty()) return false;
    std::size_t upper = 0, lower = 0, digits = 0, hex = 0;
    for (unsigned char c : token) {
        upper += isAsciiUpper(c);
        lower += isAsciiLower(c);
        digits += isAsciiDigit(c);
        hex += isAsciiDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    }
    if (upper == 0 || lower == 0 || digits == 0) return false;
    if (hex == upper + lower + digits) return false; // hashes and hexadecimal identifiers
    if (startsWithHashPrefix(token)) return false;   // integrity attributes
    if (token[0] == '/' || token[0] == '~' || token[0] == '.' || token[0] == '-') return false;
    if (token.starts_with("AAAA")) return false;
    if (token.size() == 46 && token.starts_with("Qm")) return false; // IPFS content identifiers
    if (hasLowerCasePrefix(token) || isPathOrDottedName(token)) return false;
    if (SecretScanner::entropy(token) < 4.0) return false;
    // The XMP packet wrapper's published identifier.
    if (token == "W5M0MpCehiHzreSzNTczkc9d") return false;
    if (wordFraction(token) >= 0.65 || caseFlips(token) < 3) return false;
    return static_cast<double>(upper + lower + digits) / static_cast<double>(classRuns(token)) < 3.5;
}

void highEntropy(std::string_view text, const Lower& lower, Found& found, std::vector<EncodedText>* encoded) {
    const std::vector<TextRange> tokens = candidates(text);
    if (tokens.empty()) return;
    const std::vector<TextRange> blocks = keyBlocks(lower);
    std::size_t block = 0;
    for (const TextRange& token : tokens) {
        while (block < blocks.size() && blocks[block].end <= token.start) ++block;
        if (block < blocks.size() && blocks[block].start <= token.start && token.end <= blocks[block].end) continue;
        if (encoded)
            if (std::optional<EncodedText> decoded = encodedText(text, token)) encoded->push_back(std::move(*decoded));
        const std::size_t w = token.start >= contextBytes ? token.start - contextBytes : 0;
        if (startsBetween(lower, "verif", w, token.start) || startsBetween(lower, "public", w, token.start)) continue;
        if (isDigest(lower, token, w)) continue;
        const std::string_view value = slice(text, token);
        // The placeholder test is the dearest, and most tokens are neither
        // structured nor random: it runs last.
        const bool structured = checksummedToken(value) || prefixedToken(value) || compoundToken(value);
        if (!structured && (!looksRandom(value) || isPublicBase64(text, token))) continue;
        if (Placeholder::matches(value)) continue;
        if (structured) {
            found.add("Access token", "mulvo.token", withJoinedParts(text, token), 1);
        } else {
            found.add("Possible secret", "mulvo.entropy", withJoinedParts(text, token), 3);
        }
    }
}

} // namespace mulvo::Builtins
