#include "store/Uuid.h"

#include <openssl/rand.h>
#include <stdexcept>

#include "base/Hex.h"

namespace mulvo {

namespace {
constexpr std::array<std::size_t, 4> dashes = {8, 13, 18, 23};

bool isDash(std::size_t position) {
    for (std::size_t d : dashes)
        if (d == position) return true;
    return false;
}
} // namespace

Uuid Uuid::random() {
    Uuid id;
    if (RAND_bytes(id.bytes.data(), static_cast<int>(id.bytes.size())) != 1)
        throw std::runtime_error("no random source");
    id.bytes[6] = static_cast<unsigned char>((id.bytes[6] & 0x0f) | 0x40);
    id.bytes[8] = static_cast<unsigned char>((id.bytes[8] & 0x3f) | 0x80);
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid id;
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDash(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) return std::nullopt;
        id.bytes[nibble / 2] = static_cast<unsigned char>(id.bytes[nibble / 2] | (nibble % 2 ? value : value << 4));
        ++nibble;
    }
    return id;
}

std::string Uuid::string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

} // namespace mulvo
