#pragma once
#include <array>
#include <memory>
#include <openssl/types.h>
#include <optional>
#include <string>
#include <string_view>

namespace mulvo {

// A 256-bit key for the sealed stores.
using SealKey = std::array<unsigned char, 32>;

// AES-256-GCM in the combined form: 12-byte nonce | ciphertext | 16-byte tag.
namespace SealedBox {
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

// Seals with a fresh random nonce.
std::string seal(std::string_view plaintext, const SealKey& key);
// Absent when the box is too short, tampered with or sealed under another key.
std::optional<std::string> open(std::string_view box, const SealKey& key);
// The same, decrypting over the box itself, so a large box is not held twice:
// the plaintext is the returned part of `box`. Absent as for open, the box then
// being garbage.
std::optional<std::string_view> openInPlace(std::string& box, const SealKey& key);

// An OpenSSL cipher context, freed with it.
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)>;

// Seals a box in pieces: nonce(), then the ciphertext of each piece in order,
// then tag(). Throws when the cipher fails.
class Sealer {
public:
    // Draws a fresh random nonce.
    explicit Sealer(const SealKey& key);
    std::string_view nonce() const { return {nonce_.data(), nonce_.size()}; }
    // Appends the ciphertext of `plaintext` to `out`.
    void add(std::string_view plaintext, std::string& out);
    std::string tag();

private:
    CipherContext context_;
    std::array<char, nonceSize> nonce_{};
};

// Opens a box in pieces: the ciphertext is decrypted where it lies, piece by
// piece; only check() tells whether the plaintext is authentic.
class Opener {
public:
    // False from check() when the nonce is not nonceSize bytes.
    Opener(const SealKey& key, std::string_view nonce);
    // Decrypts `size` bytes at `data` over themselves.
    void add(char* data, std::size_t size);
    // True when the box was sealed under the key and nothing in it changed.
    bool check(std::string_view tag);

private:
    CipherContext context_;
    bool failed_ = false;
};
} // namespace SealedBox

} // namespace mulvo
