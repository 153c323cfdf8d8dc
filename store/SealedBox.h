#pragma once
#include <array>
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
} // namespace SealedBox

} // namespace mulvo
