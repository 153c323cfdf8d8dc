/*
 * Implements the Unicode helpers declared in the header over UTF-8 byte strings, using ICU for
 * segmentation, case mapping and character properties. Most entry points first test isASCII and
 * then take a byte-level path, where every byte is one character except a CR followed by LF; only
 * non-ASCII text reaches ICU. Grapheme work goes through Characters, which wraps the single break
 * iterator each thread keeps and reports byte offsets into the caller's text. The returned
 * string_views therefore point into the input and live only as long as it does. When that iterator
 * cannot be made, each caller falls back to a coarser answer: the whole text as one character, or
 * the nearest scalar start.
 */
#include "base/Unicode.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace mulvo::Unicode {
namespace {

// U8_PREV casts in C style inside its expansion, which lands in this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
void previousCodePoint(const char* text, int32_t start, int32_t& at, UChar32& c) { U8_PREV(text, start, at, c); }
#pragma GCC diagnostic pop

// Making a break iterator is costly; each thread keeps one for its lifetime.
icu::BreakIterator* characterIterator() {
    // The lambda runs once per thread. If ICU reports a failure, the pointer stays null for the
    // rest of that thread, and every Characters made there then converts to false.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// The character iterator set over a UTF-8 text; its indices are byte offsets.
class Characters {
public:
    // The UText reads the caller's bytes in place, so the text must outlive this object. The
    // iterator is shared per thread, so only one Characters may be in use in a thread at a time; a
    // second one would set its own text on the same iterator.
    explicit Characters(std::string_view text) : iterator_(characterIterator()) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&utext_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (iterator_ && U_SUCCESS(status)) iterator_->setText(&utext_, status);
        // A failure in either utext_openUTF8 or setText nulls the iterator, so operator bool
        // covers both.
        if (U_FAILURE(status)) iterator_ = nullptr;
    }
    // Closes the UText opened in the constructor. Copying is deleted so that it is never closed
    // twice.
    ~Characters() { utext_close(&utext_); }
    Characters(const Characters&) = delete;
    Characters& operator=(const Characters&) = delete;

    icu::BreakIterator* operator->() const { return iterator_; }
    explicit operator bool() const { return iterator_ != nullptr; }

private:
    // UTEXT_INITIALIZER lets utext_openUTF8 fill this member in place instead of allocating a
    // UText.
    UText utext_ = UTEXT_INITIALIZER;
    icu::BreakIterator* iterator_;
};

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Swift-like character casing: a single scalar decides by its property; otherwise
// a cased character that the mapping towards the other case leaves unchanged.
bool hasCase(std::string_view character, UProperty property, bool upper) {
    const icu::UnicodeString chars = fromUTF8(character);
    // Empty input has no first scalar and counts as neither case.
    if (chars.isEmpty()) return false;
    const UChar32 first = chars.char32At(0);
    const bool single = chars.countChar32() == 1;
    // A lone scalar with the property is accepted at once, without any case mapping.
    if (single && u_hasBinaryProperty(first, property)) return true;
    icu::UnicodeString same = chars;
    icu::UnicodeString other = chars;
    if (upper) {
        same.toUpper(icu::Locale::getRoot());
        other.toLower(icu::Locale::getRoot());
    } else {
        same.toLower(icu::Locale::getRoot());
        other.toUpper(icu::Locale::getRoot());
    }
    // Example: E followed by a combining acute accent is two scalars. Upper-casing leaves it
    // unchanged and lower-casing changes it, so it counts as upper case. Any sequence that the
    // same-case mapping changes is rejected here.
    if (same != chars) return false;
    // For a single scalar the Cased property suffices. Longer sequences must be changed by the
    // opposite mapping, which rules out caseless ones such as a digit with a combining mark.
    const bool cased = (single && u_hasBinaryProperty(first, UCHAR_CASED)) || other != chars;
    return cased;
}

} // namespace

bool isASCII(std::string_view text) {
    // Eight bytes at a time: the scan measures every candidate it compares. A
    // long text stops at the first block of 256 bytes with a byte beyond ASCII.
    std::size_t at = 0;
    // Holds the OR of every word read so far, so a set high bit stays set. The check after each
    // 256-byte block therefore returns at the first block holding a non-ASCII byte.
    std::uint64_t high = 0;
    const auto word = [&text](std::size_t offset) {
        std::uint64_t bytes = 0;
        // memcpy reads eight bytes from any alignment.
        std::memcpy(&bytes, text.data() + offset, sizeof bytes);
        return bytes;
    };
    for (; at + 256 <= text.size(); at += 256) {
        for (std::size_t i = 0; i < 256; i += 8) high |= word(at + i);
        if ((high & 0x8080808080808080U) != 0) return false;
    }
    // Tail words are OR'ed without an early exit and checked once; the last bytes, fewer than
    // eight, go one at a time. Example: 300 bytes give one block (0 to 255), five words (256 to
    // 295), then bytes 296 to 299.
    for (; at + 8 <= text.size(); at += 8) high |= word(at);
    if ((high & 0x8080808080808080U) != 0) return false;
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) >= 0x80) return false;
    return true;
}

std::size_t graphemeCount(std::string_view text) {
    if (isASCII(text)) {
        // Only CR LF joins two ASCII scalars into one character.
        std::size_t count = text.size();
        // Example: "a\r\nb" has four bytes and one CR followed by LF, so the count is 3. A CR in
        // the last byte has no follower, and the loop condition stops there.
        for (std::size_t i = text.find('\r'); i != std::string_view::npos && i + 1 < text.size();
             i = text.find('\r', i + 1))
            if (text[i + 1] == '\n') --count;
        return count;
    }
    // Non-ASCII text is counted by splitting it into views through ICU.
    return graphemes(text).size();
}

std::string_view prefixOfCharacters(std::string_view text, std::size_t count) {
    // A character takes at least one byte.
    if (text.size() <= count) return text;
    // Each step takes one byte, or two for CR LF. Example: "\r\nab" with count 2 ends at byte 3.
    if (isASCII(text)) {
        std::size_t end = 0;
        for (std::size_t taken = 0; taken < count && end < text.size(); ++taken)
            end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        return text.substr(0, end);
    }
    Characters characters(text);
    // Without an iterator, count is used as a byte offset and moved back to a boundary. Every
    // character has at least one byte, so the prefix holds no more than count characters.
    if (!characters) return text.substr(0, boundaryAtOrBefore(text, count));
    int32_t end = characters->first();
    for (std::size_t taken = 0; taken < count; ++taken) {
        const int32_t next = characters->next();
        // Since the text is longer than count bytes, running out of boundaries leaves end at the
        // last boundary, the text's end.
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

bool hasWhiteSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        UChar32 c;
        U8_NEXT(text.data(), i, text.size(), c);
        // U8_NEXT gives a negative value for an ill-formed sequence; such bytes are skipped, never
        // taken as white space.
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return true;
    }
    return false;
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    // Empty text gives an empty vector, not one empty character.
    if (text.empty()) return out;
    if (isASCII(text)) {
        out.reserve(text.size()); // a byte a character, CR LF aside
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            out.push_back(text.substr(i, crlf ? 2 : 1));
            if (crlf) ++i;
        }
        return out;
    }
    Characters characters(text);
    // Without an iterator, the whole text is returned as a single character.
    if (!characters) {
        out.push_back(text);
        return out;
    }
    int32_t start = characters->first();
    // Each pair of consecutive boundaries bounds one character, starting from first(), which is 0.
    // The views point into text.
    for (int32_t end = characters->next(); end != icu::BreakIterator::DONE; end = characters->next()) {
        out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        start = end;
    }
    return out;
}

std::size_t charactersBefore(std::string_view text, std::size_t at, std::size_t count, std::size_t floor) {
    // Each step moves back one byte, then over continuation bytes (10xxxxxx) to the lead byte,
    // never below floor. Example: bytes 61 C3 A9 from at 3 with count 1: at becomes 2, a
    // continuation byte, then 1.
    for (std::size_t taken = 0; taken < count && at > floor; ++taken) {
        --at;
        while (at > floor && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

std::size_t boundaryAtOrBefore(std::string_view text, std::size_t offset) {
    // An offset at or past the end clamps to the size, and the end is always a boundary.
    if (offset >= text.size()) return text.size();
    // A position inside a scalar is never a boundary: go back to the scalar's start.
    while (offset > 0 && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
    // Offset 0 is a boundary without asking ICU.
    if (offset == 0) return 0;
    Characters characters(text);
    if (!characters) return offset;
    const auto at = static_cast<int32_t>(offset);
    // isBoundary is tried first, so an exact boundary comes back unchanged. Otherwise preceding
    // gives the last boundary before it, and DONE maps to 0.
    if (characters->isBoundary(at)) return offset;
    const int32_t before = characters->preceding(at);
    return before == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(before);
}

std::string lower(std::string_view text) {
    std::string out;
    lowerInto(text, out);
    return out;
}

void lowerAsciiLetters(std::span<char> bytes) {
    // Each byte from 'A' to 'Z' gets 0x20 added. A byte's high bit is cleared
    // before the sums, so none carries into the next, and a byte that had it
    // set is left as it was. No branch per byte: random letters mispredict.
    constexpr std::uint64_t ones = 0x0101010101010101U, high = 0x8080808080808080U;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        // Clearing bit 7 keeps every byte's sum at most 0x7F + 0x3F = 0xBE, so no addition carries
        // into the next byte.
        const std::uint64_t low = word & ~high;
        const std::uint64_t fromA = low + (0x80 - 'A') * ones;     // high bit set where byte >= 'A'
        const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * ones; // high bit set where byte > 'Z'
        // Example: 'M' is 0x4D. fromA gets 0x8C and pastZ 0x72, so only fromA's high bit is set,
        // and the shift below turns 0x4D into 0x6D. ~word drops bytes whose own high bit was set.
        const std::uint64_t upper = fromA & ~pastZ & ~word & high;
        word |= upper >> 2; // 0x80 >> 2 == 0x20
        std::memcpy(bytes.data() + at, &word, sizeof word);
    }
    // Bytes after the last full word use the plain per-byte range test.
    for (; at < bytes.size(); ++at) {
        char& c = bytes[at];
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    }
}

void lowerInto(std::string_view text, std::string& out) {
    if (isASCII(text)) {
        // out is overwritten, then its ASCII letters are lowered in place.
        out.assign(text);
        lowerAsciiLetters(out);
        return;
    }
    // Non-ASCII text gets ICU's full case mapping in the root locale, so the output length can
    // differ from the input's.
    icu::UnicodeString chars = fromUTF8(text);
    chars.toLower(icu::Locale::getRoot());
    out = toUTF8(chars);
}

bool isUppercase(std::string_view character) {
    // A single ASCII byte is decided by range alone. Any other input, the empty one included, goes
    // to hasCase.
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return character[0] >= 'A' && character[0] <= 'Z';
    return hasCase(character, UCHAR_UPPERCASE, true);
}

bool isLowercase(std::string_view character) {
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return character[0] >= 'a' && character[0] <= 'z';
    return hasCase(character, UCHAR_LOWERCASE, false);
}

bool isNumeric(std::string_view character) {
    if (character.empty()) return false;
    // In ASCII only the digits have a numeric type.
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80)
        return character[0] >= '0' && character[0] <= '9';
    std::size_t i = 0;
    while (i < character.size()) {
        UChar32 c;
        U8_NEXT(character.data(), i, character.size(), c);
        // Every scalar must have a numeric type. One ill-formed sequence, or one scalar with none,
        // makes the whole character non-numeric.
        if (c < 0 || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) return false;
    }
    return true;
}

std::string_view trimScalars(std::string_view text, bool (*drop)(char32_t)) {
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    // The forward scan stops at the first scalar drop rejects, or at the first ill-formed
    // sequence.
    while (start < length) {
        int32_t at = start;
        UChar32 c;
        U8_NEXT(text.data(), at, length, c);
        if (c < 0 || !drop(static_cast<char32_t>(c))) break;
        start = at;
    }
    int32_t end = length;
    while (end > start) {
        int32_t at = end;
        UChar32 c;
        // Stepping back is bounded by start, so this scan never reads bytes the forward scan
        // already dropped. Example with trimBlanks: "\t x\t" gives start 2 and end 3, which is the
        // view "x".
        previousCodePoint(text.data(), start, at, c);
        if (c < 0 || !drop(static_cast<char32_t>(c))) break;
        end = at;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string_view trimBlanks(std::string_view text) {
    // Tab plus the Unicode space separators (category Zs); line breaks are kept.
    return trimScalars(
        text, [](char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; });
}

namespace {
// LF, VT, FF and CR, then NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
bool isLineBreak(UChar32 c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// Adds tab and the Zs, Zl and Zp categories to the line breaks above.
bool isSpaceOrLineBreak(char32_t scalar) {
    const auto c = static_cast<UChar32>(scalar);
    const auto type = u_charType(c);
    return c == 0x09 || type == U_SPACE_SEPARATOR || isLineBreak(c) || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR;
}
} // namespace

std::string_view trimSpaceAndLineBreaks(std::string_view text) { return trimScalars(text, isSpaceOrLineBreak); }

std::vector<std::string_view> nonEmptyLines(std::string_view text, LineBreaks breaks) {
    std::vector<std::string_view> lines;
    const auto length = static_cast<int32_t>(text.size());
    int32_t lineStart = 0;
    int32_t at = 0;
    while (at < length) {
        const int32_t here = at;
        UChar32 c;
        U8_NEXT(text.data(), at, length, c);
        // In unicode mode, CR and LF each break the line, so CR LF leaves an empty line between
        // them, which the check below drops. An ill-formed sequence (negative c) is never a break.
        if (breaks == LineBreaks::unicode ? c >= 0 && isLineBreak(c) : c == '\n') {
            // Example: "a\r\nb" yields "a" at the CR and nothing at the LF, since that line is
            // empty; "b" is added after the loop.
            if (here > lineStart) lines.push_back(text.substr(lineStart, here - lineStart));
            lineStart = at;
        }
    }
    // Whatever follows the last break, if not empty, is the final line.
    if (length > lineStart) lines.push_back(text.substr(lineStart));
    return lines;
}

bool isValidUTF8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int64_t>(bytes.size());
    std::int64_t at = 0;
    while (at < length) {
        // Most texts are ASCII: sixteen bytes at a time while no byte has its high
        // bit set, then eight (a short text's tail), then one byte at a time.
        if (length - at >= 16) {
            std::uint64_t words[2];
            std::memcpy(words, data + at, sizeof words);
            if (((words[0] | words[1]) & 0x8080808080808080U) == 0) {
                at += 16;
                continue;
            }
        }
        if (length - at >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof word);
            if ((word & 0x8080808080808080U) == 0) {
                at += 8;
                continue;
            }
        }
        if (data[at] < 0x80) {
            ++at;
            continue;
        }
        // Only a byte with its high bit set gets here. U8_NEXT moves at past its whole sequence
        // and gives a negative value when the sequence is ill-formed.
        UChar32 c;
        U8_NEXT(data, at, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string repairUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(bytes.data(), i, bytes.size(), c);
        // Each ill-formed sequence that U8_NEXT consumes, of one or more bytes, becomes one
        // replacement character. Well-formed scalars are copied as their original bytes.
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(start, i - start));
    }
    return out;
}

std::string blankInvalidUTF8(std::string_view bytes) {
    std::string out(bytes);
    std::size_t i = 0;
    while (i < out.size()) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(out.data(), i, out.size(), c);
        // Each byte of an ill-formed sequence becomes '?', so the size never changes and i keeps
        // addressing the same offsets as in the input.
        if (c < 0) out.replace(start, i - start, i - start, '?');
    }
    return out;
}

} // namespace mulvo::Unicode
