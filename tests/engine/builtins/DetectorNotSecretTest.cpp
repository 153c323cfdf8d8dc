#include <gtest/gtest.h>

#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

// A long base64 body, as ciphertext and key material carry.
const std::string blob = repeat(random40 + "+/", 4) + "==";
const std::string hexLines = repeat("3961326435363738" + std::string("3930616263646566\n"), 4);

struct NotSecretCase {
    const char* what;
    std::string text;
};

// Values stored encrypted, password hashes, public keys and stated lengths.
std::vector<NotSecretCase> notSecrets() {
    return {
        {"envelope with its scheme", "password: ENC[AES256_GCM,data:" + blob + ",iv:" + random32 + ",type:str]"},
        {"function-like envelope", "db.password=ENC(" + random40 + "==)"},
        {"versioned envelope", "\"api_key\": \"EJ[1:" + random40 + "=:" + random32 + ":" + random40 + "]\""},
        {"prefix with scheme", "SECRET_KEY=\"encrypted:" + blob + "\""},
        {"transit prefix", "AUTH_TOKEN=vault:v1:" + blob},
        {"vault file", "$ANSIBLE_VAULT;1.1;AES256\n" + hexLines},
        {"armoured message",
         "-----BEGIN PGP MESSAGE-----\n\n" + blob + "\n=" + random12.substr(0, 4) + "\n-----END PGP MESSAGE-----\n"},
        {"age file", "-----BEGIN AGE ENCRYPTED FILE-----\n" + blob + "\n-----END AGE ENCRYPTED FILE-----"},
        {"sealed value", "spec:\n  encryptedData:\n    token: AgB" + blob + blob},
        {"kms blob", "ciphertext: AQICAH" + blob + blob},
        {"shadow line", "gus:$6$" + random12 + "$" + random40 + random40 + ":19248:0:99999:7:::"},
        {"bcrypt with user", "app:$2y$10$" + random40 + "abcdefghijklm"},
        {"argon2 with user", "app:$argon2id$v=19$m=65536,t=3,p=4$" + random32 + "$" + random40},
        {"htpasswd md5", "admin:$apr1$" + random12.substr(0, 8) + "$" + random32},
        {"ldap salted hash", "userPassword: {SSHA}" + random40},
        {"postgres md5", "app md5" + std::string("0123456789abcdef0123456789abcdef")},
        {"extended public key", "xpub: xpub6" + random40 + random40},
        {"public key setting", "[Peer]\nPublicKey = " + random40 + "+=\nEndpoint = 10.0.0.1:51820\n"},
        {"publishable key", "publishable_key: pk_live_" + random32},
        {"json web key", "{\"kty\": \"RSA\", \"n\": \"" + random40 + random40 + "\", \"e\": \"AQAB\"}"},
        {"json web key over lines",
         "{\n\"kty\": \"RSA\",\n\"n\": \"" + random40 + random40 + "\",\n\"e\": \"AQAB\"\n}"},
        {"public key setting first in the text", "public_key=" + random40 + "+="},
        {"xml public key", "<RSAKeyValue><Modulus>" + blob + "</Modulus></RSAKeyValue>"},
        {"stated length", "パスワードは12文字以上で入力してください。"},
    };
}

struct BesideCase {
    const char* what;
    std::string text;
    std::string value;
};

// Near shapes that still hold secrets, and secrets beside public or encrypted material.
std::vector<BesideCase> secretsBeside() {
    const std::string privateBlock =
        "-----BEGIN ENCRYPTED PRIVATE KEY-----\n" + blob + "\n-----END ENCRYPTED PRIVATE KEY-----";
    return {
        {"private key after an armoured message",
         "-----BEGIN PGP MESSAGE-----\n" + blob + "\n-----END PGP MESSAGE-----\n" + privateBlock, privateBlock},
        {"encrypted private key", privateBlock, privateBlock},
        {"name that says encryption", "ENCRYPTION_KEY=" + random40, random40},
        {"dollar inside a password", "password=pa$w0rd$" + random32, "pa$w0rd$" + random32},
        {"public name earlier on the line", "curl -H 'X-Public-Id: 7' -H 'Authorization: Bearer " + random40 + "'",
         random40},
        {"private prefix", "token: pk_priv-" + random40, "pk_priv-" + random40},
        // Sealed and KMS blobs are long: their marks on a short value are chance.
        {"short sealed-looking value", "token: AgB" + random40 + " rest", "AgB" + random40},
        {"short kms-looking value", "ciphertext: AQICAH" + random40, "AQICAH" + random40},
        // The marks count only inside the value's own word, wherever else the text holds them.
        {"envelope in the word before", "ENC[x] password=pa$w0rd$" + random32, "pa$w0rd$" + random32},
        {"hash mark after the value", "password=pa$w0rd$" + random32 + " x=$6$" + random12 + "$" + random40,
         "pa$w0rd$" + random32},
    };
}

void expectSecret(const std::string& text, const std::string& value) {
    const auto found = scan(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].value, value);
}

} // namespace

// Values stored encrypted, password hashes, public keys and stated lengths are
// reported by nothing, whatever name they sit under.
TEST(NotSecrets, NothingIsReportedForThem) {
    for (const auto& item : notSecrets()) {
        SCOPED_TRACE(item.what);
        expectOnly(item.text, "", "");
    }
}

// Near shapes that still hold secrets, and secrets beside public or encrypted
// material: the secret alone is reported, with its own kind.
TEST(NotSecrets, SecretsBesideThemAreStillFound) {
    for (const auto& item : secretsBeside()) {
        SCOPED_TRACE(item.what);
        expectSecret(item.text, item.value);
    }

    const std::string wireguard = "[Interface]\nPrivateKey = " + random40 + "+=\n[Peer]\nPublicKey = " + random32 +
                                  "AbCd+=\nPresharedKey = " + random40 + "/=\n";
    const auto found = scan(wireguard);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].value, random40 + "+=");
    EXPECT_EQ(found[1].value, random40 + "/=");
}

// The marks are looked for in blocks of the text: each shape is told apart
// wherever its marks fall against the blocks' edges.
TEST(NotSecrets, AnyPlaceInTheText) {
    for (std::size_t shift = 0; shift <= 64; ++shift) {
        const std::string before = std::string(shift, '.') + "\n";
        for (const auto& item : notSecrets()) {
            SCOPED_TRACE(std::string(item.what) + ", shifted " + std::to_string(shift));
            expectOnly(before + item.text, "", "");
        }
        for (const auto& item : secretsBeside()) {
            SCOPED_TRACE(std::string(item.what) + ", shifted " + std::to_string(shift));
            expectSecret(before + item.text, item.value);
        }
    }
}
