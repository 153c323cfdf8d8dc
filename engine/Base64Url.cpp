#include "engine/Base64Url.h"

#include <array>

namespace mulvo::Base64Url {

namespace {
// The sextet of each byte; `notBase64` for a byte outside the alphabet.
constexpr unsigned char notBase64 = 0xFF;
constexpr std::array<unsigned char, 256> values = [] {
    std::array<unsigned char, 256> table{};
    table.fill(notBase64);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    table['-'] = 62;
    table['_'] = 63;
    return table;
}();
} // namespace

std::optional<std::string> decode(std::string_view text, Padding padding) {
    if (padding == Padding::optional) {
        // No more "=" than the last group lacks; fewer are implied.
        std::size_t pad = 0;
        while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
        if (pad > (4 - (text.size() - pad) % 4) % 4) return std::nullopt;
        text.remove_suffix(pad);
    }
    // A lone sextet at the end cannot make a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    // Six bits a character, whole bytes only: sized once, written in place.
    std::string out(text.size() * 6 / 8, '\0');
    std::size_t written = 0;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        const unsigned char value = values[c];
        if (value == notBase64) return std::nullopt;
        buffer = (buffer << 6) | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[written++] = static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

} // namespace mulvo::Base64Url
