/*
 * Encodes and decodes single Unicode scalars in UTF-8, one at a time. Anything invalid becomes
 * U+FFFD. The decoder then skips one byte, so a caller looping on next() resumes at the following
 * byte.
 */
#include "shellguard/Utf8.h"

namespace mulvo::Utf8 {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;

bool isScalar(std::uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

} // namespace

void append(std::string& text, std::uint32_t c) {
    // A surrogate such as 0xD800 becomes U+FFFD and is written as EF BF BD.
    if (!isScalar(c)) c = replacement;
    auto byte = [&text](std::uint32_t value) { text += static_cast<char>(value); };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        // U+00E9 gives C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

std::uint32_t next(std::string_view text, std::size_t& at) {
    // Expects at < text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t c = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    // A sequence cut off by the end of the text gives U+FFFD.
    if (text.size() - at < length) {
        ++at;
        return replacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto follow = static_cast<unsigned char>(text[at + k]);
        // Only the lead byte is consumed, so the bad follower is read afresh on the next call.
        if ((follow & 0xC0) != 0x80) {
            ++at;
            return replacement;
        }
        c = (c << 6) | (follow & 0x3F);
    }
    // Rejects overlong forms such as C0 80 (c is 0, below 0x80) and encoded surrogates such as ED
    // A0 80.
    if (c < least || !isScalar(c)) {
        ++at;
        return replacement;
    }
    at += length;
    return c;
}

} // namespace mulvo::Utf8
