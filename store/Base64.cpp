/*
 * Encodes base64 through OpenSSL's block functions. The decoder checks length, padding and
 * alphabet itself before calling OpenSSL.
 */
#include "store/Base64.h"

#include <climits>
#include <openssl/evp.h>

namespace mulvo::Base64 {

namespace {
bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// OpenSSL's length arguments are ints; pieces keep whole 3-byte groups.
constexpr std::size_t pieceBytes = 3u << 20;
} // namespace

void append(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    // Reserves four characters per started 3-byte group, plus one for the zero EVP_EncodeBlock
    // writes: 5 bytes reserve 8 + 1.
    out.resize(start + (bytes.size() + 2) / 3 * 4 + 1);
    auto* target = reinterpret_cast<unsigned char*>(out.data() + start);
    // Each full piece is a multiple of 3 bytes, so only the last piece can end in padding. target
    // moves on by the count each call wrote.
    for (std::size_t done = 0; done < bytes.size(); done += pieceBytes) {
        const std::size_t piece = std::min(pieceBytes, bytes.size() - done);
        target += EVP_EncodeBlock(target, reinterpret_cast<const unsigned char*>(bytes.data() + done),
                                  static_cast<int>(piece));
    }
    out.resize(out.size() - 1); // the terminating zero EVP_EncodeBlock writes
}

std::optional<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > INT_MAX) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!inAlphabet(text[i])) return std::nullopt;

    std::string bytes(text.size() / 4 * 3, '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return std::nullopt;
    // EVP_DecodeBlock counts padded positions as zero bytes: "QQ==" decodes to 3 bytes, trimmed to
    // 1.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

} // namespace mulvo::Base64
