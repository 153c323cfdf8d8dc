/*
 * Computes the HMAC-SHA256 of a message with OpenSSL and returns the code as lower-case hex, two
 * digits per byte, so 32 bytes give 64 characters.
 */
#include "store/Hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>

namespace mulvo::Hmac {

std::string sha256Hex(std::string_view key, std::string_view message) {
    unsigned char code[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A non-null data pointer even for an empty message.
    static const unsigned char empty = 0;
    const auto* data = message.empty() ? &empty : reinterpret_cast<const unsigned char*>(message.data());
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data, message.size(), code, &length))
        throw std::runtime_error("HMAC-SHA256 is not available");
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: the byte 0x3A gives "3a".
        hex.push_back(digits[code[i] >> 4]);
        hex.push_back(digits[code[i] & 0x0F]);
    }
    return hex;
}

} // namespace mulvo::Hmac
