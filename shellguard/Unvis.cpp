/*
 * Turns a history line's backslash escapes back into the bytes they stand for, then makes the
 * result valid UTF-8. It reads octal codes, single-letter escapes, control and meta forms.
 * Anything else is copied as written.
 */
#include "base/Unicode.h"
#include "shellguard/HistoryScanner.h"

namespace mulvo {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

char control(char c) { return static_cast<char>(c & 0x1F); }
char meta(char c) { return static_cast<char>(static_cast<unsigned char>(c) | 0x80); }

// The byte a single-letter escape stands for, or 0 when the letter is none.
char simpleEscape(char letter) {
    switch (letter) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'b': return '\b';
    case 'a': return '\a';
    case 'v': return '\v';
    case 'f': return '\f';
    case 's': return ' ';
    case 'E': return '\x1B';
    case '\\': return '\\';
    default: return 0;
    }
}

} // namespace

std::string HistoryScanner::unvis(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // A lone backslash at the very end is copied as it is.
        if (text[i] != '\\' || i + 1 == n) {
            out += text[i++];
            continue;
        }
        const char next = text[i + 1];
        if (isOctal(next)) {
            unsigned value = 0;
            std::size_t j = i + 1;
            // At most three octal digits: "\101" gives 65 ('A'), and "\777" gives 511, cut to
            // 0xFF.
            for (; j < n && j < i + 4 && isOctal(text[j]); ++j)
                value = value * 8 + static_cast<unsigned>(text[j] - '0');
            out += static_cast<char>(value & 0xFF);
            i = j;
        } else if (char byte = simpleEscape(next)) {
            out += byte;
            i += 2;
        } else if (next == '^' && i + 2 < n) {
            // "\^A" gives 0x01 and "\^?" gives 0x7F.
            out += text[i + 2] == '?' ? '\x7F' : control(text[i + 2]);
            i += 3;
        } else if (next == 'M' && i + 3 < n && (text[i + 2] == '-' || text[i + 2] == '^')) {
            const char c = text[i + 3];
            // "\M-a" gives 0xE1; "\M^A" gives control then meta, 0x81.
            out += text[i + 2] == '-' ? meta(c) : meta(control(c));
            i += 4;
        } else {
            // Unknown escapes, and \^ or \M without their bytes, stay as written.
            out.append(text.substr(i, 2));
            i += 2;
        }
    }
    // Decoded bytes such as a lone meta byte may not form valid UTF-8, so they are repaired here.
    return Unicode::repairUTF8(out);
}

} // namespace mulvo
