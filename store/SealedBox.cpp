#include "store/SealedBox.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace mulvo::SealedBox {

namespace {
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) throw std::runtime_error("cipher context unavailable");
    return context;
}

unsigned char* bytes(std::string& s, std::size_t offset = 0) {
    return reinterpret_cast<unsigned char*>(s.data()) + offset;
}

const unsigned char* bytes(std::string_view s, std::size_t offset = 0) {
    return reinterpret_cast<const unsigned char*>(s.data()) + offset;
}

// OpenSSL takes lengths as int; larger inputs go through in pieces.
constexpr std::size_t chunk = 1 << 30;
} // namespace

std::string seal(std::string_view plaintext, const SealKey& key) {
    std::string box(nonceSize + plaintext.size() + tagSize, '\0');
    if (RAND_bytes(bytes(box), nonceSize) != 1) throw std::runtime_error("no random nonce");

    CipherContext context = newContext();
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(box)) != 1)
        throw std::runtime_error("cipher init failed");
    std::size_t done = 0;
    while (done < plaintext.size()) {
        const int piece = static_cast<int>(std::min(chunk, plaintext.size() - done));
        int written = 0;
        if (EVP_EncryptUpdate(context.get(), bytes(box, nonceSize + done), &written, bytes(plaintext, done), piece) !=
            1)
            throw std::runtime_error("encryption failed");
        done += static_cast<std::size_t>(written);
    }
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(context.get(), bytes(box, nonceSize + done), &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, bytes(box, nonceSize + plaintext.size())) !=
            1)
        throw std::runtime_error("encryption failed");
    return box;
}

namespace {
// Decrypts the box's ciphertext to `out`, which may be the ciphertext itself.
bool decrypt(std::string_view box, unsigned char* out, const SealKey& key) {
    const std::size_t length = box.size() - nonceSize - tagSize;
    CipherContext context = newContext();
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes(box)) != 1) return false;
    std::size_t done = 0;
    while (done < length) {
        const int piece = static_cast<int>(std::min(chunk, length - done));
        int written = 0;
        if (EVP_DecryptUpdate(context.get(), out + done, &written, bytes(box, nonceSize + done), piece) != 1)
            return false;
        done += static_cast<std::size_t>(written);
    }
    // The tag buffer is only read by OpenSSL despite the non-const parameter.
    std::string tag(box.substr(nonceSize + length));
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1) return false;
    int finalLength = 0;
    return EVP_DecryptFinal_ex(context.get(), out + done, &finalLength) == 1;
}
} // namespace

std::optional<std::string> open(std::string_view box, const SealKey& key) {
    if (box.size() < nonceSize + tagSize) return std::nullopt;
    std::string plaintext(box.size() - nonceSize - tagSize, '\0');
    if (!decrypt(box, bytes(plaintext), key)) return std::nullopt;
    return plaintext;
}

std::optional<std::string_view> openInPlace(std::string& box, const SealKey& key) {
    if (box.size() < nonceSize + tagSize) return std::nullopt;
    if (!decrypt(box, bytes(box, nonceSize), key)) return std::nullopt;
    return std::string_view(box).substr(nonceSize, box.size() - nonceSize - tagSize);
}

} // namespace mulvo::SealedBox
