/*
 * Reads just enough DER to size an RSA key: the outer SEQUENCE's length bounds a second reader,
 * the version INTEGER is skipped, and the modulus INTEGER's content length, less a leading zero
 * byte, gives the bits.
 */
#include "store/RsaKeySize.h"

#include <cstdint>

namespace mulvo::RsaKeySize {

namespace {

constexpr unsigned char sequenceTag = 0x30;
constexpr unsigned char integerTag = 0x02;

// A cursor over DER bytes that never steps past its end.
class DerReader {
public:
    explicit DerReader(std::string_view bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - at_; }

    bool tag(unsigned char expected) {
        if (remaining() == 0 || byte(at_) != expected) return false;
        ++at_;
        return true;
    }

    // A definite length whose content fits in the bytes that remain.
    std::optional<std::size_t> length() {
        if (remaining() == 0) return std::nullopt;
        const unsigned char first = byte(at_++);
        // Short form: a first byte below 0x80 is the length itself.
        if (first < 0x80) return fitting(first);
        const std::size_t count = first - 0x80u;
        // Long form: the low bits count the length bytes that follow, at most four; for example 82
        // 01 01 gives 257.
        if (count >= 5 || count > remaining()) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value = (value << 8) | byte(at_++);
        return fitting(value);
    }

    // Unchecked: callers pass only lengths that length() has already fitted into what remains.
    void skip(std::size_t count) { at_ += count; }
    unsigned char peek() const { return byte(at_); }

private:
    unsigned char byte(std::size_t index) const { return static_cast<unsigned char>(bytes_[index]); }
    std::optional<std::size_t> fitting(std::uint64_t value) const {
        if (value > remaining()) return std::nullopt;
        return static_cast<std::size_t>(value);
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

} // namespace

std::optional<std::size_t> bits(std::string_view der) {
    DerReader reader(der);
    if (!reader.tag(sequenceTag)) return std::nullopt;
    const auto sequence = reader.length();
    if (!sequence) return std::nullopt;
    // Everything that follows must lie inside the key's SEQUENCE.
    DerReader content(der.substr(der.size() - reader.remaining(), *sequence));

    if (!content.tag(integerTag)) return std::nullopt;
    const auto version = content.length();
    if (!version) return std::nullopt;
    // The version's value is not checked, only skipped.
    content.skip(*version);

    if (!content.tag(integerTag)) return std::nullopt;
    auto modulus = content.length();
    if (!modulus || *modulus == 0) return std::nullopt;
    // DER puts a 0x00 byte before a positive integer whose top bit is set, so a 2048-bit modulus
    // takes 257 bytes: 256 × 8 = 2048.
    if (content.peek() == 0x00) --*modulus;
    // A modulus made of the single byte 00 is rejected here.
    if (*modulus == 0) return std::nullopt;
    return *modulus * 8;
}

} // namespace mulvo::RsaKeySize
