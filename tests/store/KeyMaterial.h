/*
 * Builds test inputs with OpenSSL and ssh-keygen: RSA keys, their PEM text in four encodings, raw
 * DER, OpenSSH private keys made in a temporary folder, and JWT-shaped strings. PKey owns each key
 * and frees it with EVP_PKEY_free. Every failure throws std::runtime_error, so a test stops rather
 * than going on with an empty key.
 */
#pragma once
// Throw-away keys made during the test run, never stored in the tree.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/TempFolder.h"

namespace mulvo::test {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

inline PKey rsaKey(unsigned bits) {
    PKey key(EVP_RSA_gen(bits), &EVP_PKEY_free);
    // EVP_RSA_gen returns null on failure.
    if (!key) throw std::runtime_error("RSA key generation failed");
    return key;
}

enum class PemForm { pkcs1, pkcs1Encrypted, pkcs8, pkcs8Encrypted };

// Writes into a memory BIO and copies the text out before the BIO is freed. The traditional writer
// gives PKCS #1, optionally under AES-128-CBC. The other two give PKCS #8, and the last one
// encrypts with AES-256-CBC.
inline std::string pem(EVP_PKEY* key, PemForm form) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    // Static and non-const so a writable unsigned char pointer can be passed to the traditional
    // writer.
    static char passphrase[] = "correct horse";
    // Excludes the array's trailing NUL.
    const int length = sizeof(passphrase) - 1;
    auto* pass = reinterpret_cast<unsigned char*>(passphrase);
    int ok = 0;
    switch (form) {
    case PemForm::pkcs1:
        ok = PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
        break;
    case PemForm::pkcs1Encrypted:
        ok = PEM_write_bio_PrivateKey_traditional(bio.get(), key, EVP_aes_128_cbc(), pass, length, nullptr, nullptr);
        break;
    case PemForm::pkcs8: ok = PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr); break;
    case PemForm::pkcs8Encrypted:
        ok = PEM_write_bio_PKCS8PrivateKey(bio.get(), key, EVP_aes_256_cbc(), passphrase, length, nullptr, nullptr);
        break;
    }
    if (ok != 1) throw std::runtime_error("PEM encoding failed");
    char* data = nullptr;
    // data points into the BIO's own buffer, which is not NUL-terminated, hence the explicit size.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// The PKCS #1 DER of an RSA key.
inline std::string rsaDer(EVP_PKEY* key) {
    unsigned char* out = nullptr;
    // With out null, i2d allocates the buffer itself, and it must be released with OPENSSL_free.
    const int length = i2d_PrivateKey(key, &out);
    if (length <= 0) throw std::runtime_error("DER encoding failed");
    std::string der(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
    return der;
}

// An OpenSSH private key made by ssh-keygen, e.g. type "ed25519" or "ecdsa" with bits "384".
inline std::string sshKey(const std::string& type, const std::string& bits = "", const std::string& passphrase = "") {
    test::TempFolder folder;
    const auto file = folder.path() / "key";
    // Input comes from /dev/null so ssh-keygen never prompts, and its output is discarded; the
    // passphrase and path are single-quoted for the shell.
    std::string command = "ssh-keygen -q -t " + type + (bits.empty() ? "" : " -b " + bits) + " -N '" + passphrase +
                          "' -C test -f '" + file.string() + "' </dev/null >/dev/null 2>&1";
    // A nonzero exit status throws with the full command for diagnosis.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ssh-keygen failed: " + command);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Base64url without padding, as JWTs write their pieces.
inline std::string base64Url(const std::string& bytes) {
    // 4 characters per 3 bytes rounded up, plus one for the NUL that EVP_EncodeBlock appends; for
    // example, 5 bytes need 8 + 1.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Resizing to the returned length drops the NUL.
    out.resize(static_cast<std::size_t>(length));
    while (!out.empty() && out.back() == '=') out.pop_back();
    // Maps the standard alphabet to the URL-safe one.
    for (char& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

// The signature is appended as given, not encoded, so tests can pass any text; jwt(h, p) ends in
// ".sig".
inline std::string jwt(const std::string& header, const std::string& payload, const std::string& signature = "sig") {
    return base64Url(header) + "." + base64Url(payload) + "." + signature;
}

} // namespace mulvo::test
