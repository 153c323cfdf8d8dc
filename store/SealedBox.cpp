/*
 * Implements AES-256-GCM sealing over OpenSSL's EVP interface. A Sealer draws its nonce at
 * construction, encrypts pieces in order and ends with tag(); an Opener decrypts pieces in place,
 * and only check() verifies them. seal, openInPlace and open lay out and split the combined nonce,
 * ciphertext and tag.
 */
#include "store/SealedBox.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace mulvo::SealedBox {

namespace {
// A null context is handled by the callers: Sealer throws, Opener marks itself failed.
CipherContext newContext() { return {EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free}; }

unsigned char* bytes(char* s) { return reinterpret_cast<unsigned char*>(s); }
const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// OpenSSL takes lengths as int; larger inputs go through in pieces.
constexpr std::size_t chunk = 1 << 30;
} // namespace

Sealer::Sealer(const SealKey& key) : context_(newContext()) {
    if (!context_) throw std::runtime_error("cipher context unavailable");
    if (RAND_bytes(bytes(nonce_.data()), nonceSize) != 1) throw std::runtime_error("no random nonce");
    if (EVP_EncryptInit_ex(context_.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(nonce_.data())) != 1)
        throw std::runtime_error("cipher init failed");
}

void Sealer::add(std::string_view plaintext, std::string& out) {
    std::size_t at = out.size();
    // Room is made first and EVP writes into it; GCM emits as many bytes as it takes, so the space
    // is filled exactly.
    out.resize(at + plaintext.size());
    while (!plaintext.empty()) {
        const int piece = static_cast<int>(std::min(chunk, plaintext.size()));
        int written = 0;
        if (EVP_EncryptUpdate(context_.get(), bytes(out.data() + at), &written, bytes(plaintext.data()), piece) != 1)
            throw std::runtime_error("encryption failed");
        at += static_cast<std::size_t>(written);
        plaintext.remove_prefix(static_cast<std::size_t>(piece));
    }
}

std::string Sealer::tag() {
    std::string tag(tagSize, '\0');
    int finalLength = 0;
    // The tag is only available after the final call, which for GCM writes no further bytes.
    if (EVP_EncryptFinal_ex(context_.get(), nullptr, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        throw std::runtime_error("encryption failed");
    return tag;
}

Opener::Opener(const SealKey& key, std::string_view nonce) : context_(newContext()) {
    // Any setup failure is kept in failed_ rather than thrown, so open can treat it as an
    // unreadable box.
    failed_ = !context_ || nonce.size() != nonceSize ||
              EVP_DecryptInit_ex(context_.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(nonce.data())) != 1;
}

void Opener::add(char* data, std::size_t size) {
    // failed_ is sticky: once set, later pieces are left as they are and check() returns false.
    while (!failed_ && size > 0) {
        const int piece = static_cast<int>(std::min(chunk, size));
        int written = 0;
        failed_ = EVP_DecryptUpdate(context_.get(), bytes(data), &written, bytes(data), piece) != 1;
        data += piece;
        size -= static_cast<std::size_t>(piece);
    }
}

bool Opener::check(std::string_view tag) {
    if (failed_ || tag.size() != tagSize) return false;
    // The tag buffer is only read by OpenSSL despite the non-const parameter.
    std::string copy(tag);
    int finalLength = 0;
    // The expected tag must be set before the final call, which is where GCM compares it.
    failed_ = EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_SET_TAG, tagSize, copy.data()) != 1 ||
              EVP_DecryptFinal_ex(context_.get(), nullptr, &finalLength) != 1;
    return !failed_;
}

std::string seal(std::string_view plaintext, const SealKey& key) {
    Sealer sealer(key);
    std::string box;
    // Exact final size, so appending the nonce, ciphertext and tag does not reallocate.
    box.reserve(nonceSize + plaintext.size() + tagSize);
    box += sealer.nonce();
    sealer.add(plaintext, box);
    box += sealer.tag();
    return box;
}

std::optional<std::string_view> openInPlace(std::string& box, const SealKey& key) {
    if (box.size() < nonceSize + tagSize) return std::nullopt;
    // Example: a 100-byte box holds 72 bytes of ciphertext at offset 12 and its tag at 84; a
    // 28-byte box holds an empty plaintext.
    const std::size_t length = box.size() - nonceSize - tagSize;
    Opener opener(key, std::string_view(box).substr(0, nonceSize));
    opener.add(box.data() + nonceSize, length);
    if (!opener.check(std::string_view(box).substr(nonceSize + length))) return std::nullopt;
    return std::string_view(box).substr(nonceSize, length);
}

std::optional<std::string> open(std::string_view box, const SealKey& key) {
    // Works on a copy, so the caller's box stays untouched even when opening fails.
    std::string copy(box);
    const std::optional<std::string_view> plaintext = openInPlace(copy, key);
    if (!plaintext) return std::nullopt;
    return std::string(*plaintext);
}

} // namespace mulvo::SealedBox
