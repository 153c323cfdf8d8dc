#include "store/TokenInfo.h"

#include <gtest/gtest.h>
#include <map>

#include "store/Base64.h"
#include "support/IcuLocale.h"
#include "store/KeyMaterial.h"
#include "store/RsaKeySize.h"

namespace mulvo {
namespace {

using Facts = std::vector<TokenInfo::Fact>;

// ---------------------------------------------------------------- base64

TEST(Base64Test, DecodesOnlyStrictStandardBase64) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"+/+/", "\xfb\xff\xbf"},
        {"Zm9", std::nullopt},      // length not a multiple of four
        {"Zg=", std::nullopt},      // padding short
        {"Z===", std::nullopt},     // three padding characters
        {"Zg==Zg==", std::nullopt}, // padding inside
        {"Zm 9v", std::nullopt},    // blank
        {"Zm9v\n", std::nullopt},   // line break
        {"Zm-_", std::nullopt},     // url alphabet
        {"Zm9*", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Base64::decode(text), expected) << text;
}

// ---------------------------------------------------------------- private keys

class PrivateKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (unsigned bits : {1024u, 2048u, 4096u}) keys().emplace(bits, test::rsaKey(bits));
    }
    static void TearDownTestSuite() { keys().clear(); }
    static std::map<unsigned, test::PKey>& keys() {
        static std::map<unsigned, test::PKey> made;
        return made;
    }
    static EVP_PKEY* key(unsigned bits) { return keys().at(bits).get(); }
};

TEST_F(PrivateKeyTest, RsaBlocksGiveTheModulusSize) {
    for (unsigned bits : {1024u, 2048u, 4096u}) {
        const auto info = TokenInfo::read(test::pem(key(bits), test::PemForm::pkcs1));
        ASSERT_TRUE(info) << bits;
        EXPECT_EQ(*info, (TokenInfo{"RSA private key",
                                    {{"Size", std::to_string(bits) + " bits"}, {"Protected", "no passphrase"}}}))
            << bits;
    }
}

TEST_F(PrivateKeyTest, FormsAndProtection) {
    struct Case {
        test::PemForm form;
        TokenInfo expected;
    };
    const std::vector<Case> cases{
        // The legacy header holds ":" and stays out of the base64 text; the body is ciphertext.
        {test::PemForm::pkcs1Encrypted, {"RSA private key", {{"Protected", "with a passphrase"}}}},
        {test::PemForm::pkcs8, {"Private key (PKCS #8)", {{"Protected", "no passphrase"}}}},
        {test::PemForm::pkcs8Encrypted, {"Encrypted private key", {{"Protected", "with a passphrase"}}}},
    };
    for (const auto& c : cases) {
        const std::string text = test::pem(key(2048), c.form);
        const auto info = TokenInfo::read(text);
        ASSERT_TRUE(info) << text.substr(0, 40);
        // A legacy encrypted body may happen to walk as DER; only the protection matters there.
        if (c.form == test::PemForm::pkcs1Encrypted) {
            EXPECT_EQ(info->title, c.expected.title);
            EXPECT_EQ(info->facts.back(), (TokenInfo::Fact{"Protected", "with a passphrase"}));
        } else {
            EXPECT_EQ(*info, c.expected);
        }
    }
}

TEST_F(PrivateKeyTest, LinesAreTrimmedAndCrLfAccepted) {
    std::string text = test::pem(key(1024), test::PemForm::pkcs1);
    std::string messy = "\n\n  ";
    for (char c : text) messy += c == '\n' ? std::string(" \t\r\n\r\n") : std::string(1, c);
    const auto info = TokenInfo::read(messy);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->facts.front(), (TokenInfo::Fact{"Size", "1024 bits"}));
}

TEST_F(PrivateKeyTest, UndecodableBodyKeepsTitleAndProtection) {
    std::string text = test::pem(key(1024), test::PemForm::pkcs1);
    text[text.find('\n') + 5] = '*';
    EXPECT_EQ(TokenInfo::read(text), (TokenInfo{"RSA private key", {{"Protected", "no passphrase"}}}));
}

TEST(OpenSshKeyTest, TypesAndPassphrase) {
    struct Case {
        std::string type, bits, passphrase, expectedType, protection;
    };
    const std::vector<Case> cases{
        {"ed25519", "", "", "ssh-ed25519", "no passphrase"},
        {"ecdsa", "256", "", "ecdsa-sha2-nistp256", "no passphrase"},
        {"ecdsa", "384", "", "ecdsa-sha2-nistp384", "no passphrase"},
        {"ecdsa", "521", "", "ecdsa-sha2-nistp521", "no passphrase"},
        {"rsa", "1024", "", "ssh-rsa", "no passphrase"},
        // The cipher of an OpenSSH key is named inside the body, not in a header.
        {"ed25519", "", "a long passphrase", "ssh-ed25519", "with a passphrase"},
    };
    for (const auto& c : cases) {
        const auto info = TokenInfo::read(test::sshKey(c.type, c.bits, c.passphrase));
        ASSERT_TRUE(info) << c.type << c.bits;
        EXPECT_EQ(*info, (TokenInfo{"OpenSSH private key", {{"Type", c.expectedType}, {"Protected", c.protection}}}))
            << c.type << c.bits;
    }
}

TEST(PrivateKeyLabelTest, TitlesOfTheOtherLabels) {
    const auto block = [](const std::string& label, const std::string& header = "") {
        return "-----BEGIN " + label + "-----\n" + header + "TWFkZSB1cCBmb3IgYSB0ZXN0\n-----END " + label + "-----\n";
    };
    const std::vector<std::pair<std::string, TokenInfo>> cases{
        {block("EC PRIVATE KEY"), {"Elliptic-curve private key", {{"Protected", "no passphrase"}}}},
        {block("DSA PRIVATE KEY"), {"DSA private key", {{"Protected", "no passphrase"}}}},
        {block("PGP PRIVATE KEY BLOCK", "Version: Test\n\n"), {"PGP private key", {{"Protected", "no passphrase"}}}},
        {block("EC PRIVATE KEY", "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00\n"),
         {"Elliptic-curve private key", {{"Protected", "with a passphrase"}}}},
        // An OpenSSH block that is not an OpenSSH key body gives no type.
        {block("OPENSSH PRIVATE KEY"), {"OpenSSH private key", {{"Protected", "no passphrase"}}}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TokenInfo::read(text), expected) << text;
}

TEST(PrivateKeyLabelTest, MarkerWithoutKnownLabelIsNothing) {
    EXPECT_EQ(TokenInfo::read("-----BEGIN FOO PRIVATE KEY-----\nQUJD\n-----END FOO PRIVATE KEY-----"), std::nullopt);
    // The marker's closing part decides; the JWT reader is then not tried.
    EXPECT_EQ(TokenInfo::read("-----END PRIVATE KEY-----"), std::nullopt);
    EXPECT_EQ(TokenInfo::privateKey("just text"), std::nullopt);
}

// ---------------------------------------------------------------- DER walk

TEST(RsaKeySizeTest, MalformedDerGivesNoSize) {
    using Bytes = std::vector<unsigned char>;
    const std::vector<std::pair<Bytes, std::optional<std::size_t>>> cases{
        {{0x30, 0x08, 0x02, 0x01, 0x00, 0x02, 0x03, 0x00, 0xC1, 0x23}, 16}, // sign byte dropped
        {{0x30, 0x07, 0x02, 0x01, 0x00, 0x02, 0x02, 0xC1, 0x23}, 16},
        {{0x30, 0x81, 0x07, 0x02, 0x01, 0x00, 0x02, 0x02, 0xC1, 0x23}, 16}, // long-form length
        {{}, std::nullopt},
        {{0x30}, std::nullopt},                                                 // no length
        {{0x30, 0x00}, std::nullopt},                                           // empty sequence
        {{0x30, 0x80, 0x02, 0x01, 0x00, 0x02, 0x01, 0x05}, std::nullopt},       // zero-byte long form
        {{0x31, 0x07, 0x02, 0x01, 0x00, 0x02, 0x02, 0xC1, 0x23}, std::nullopt}, // not a SEQUENCE
        {{0x30, 0x07, 0x04, 0x01, 0x00, 0x02, 0x02, 0xC1, 0x23}, std::nullopt}, // version not INTEGER
        {{0x30, 0x07, 0x02, 0x01, 0x00, 0x04, 0x02, 0xC1, 0x23}, std::nullopt}, // modulus not INTEGER
        {{0x30, 0x05, 0x02, 0x01, 0x00, 0x02, 0x00}, std::nullopt},             // modulus length zero
        {{0x30, 0x06, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00}, std::nullopt},       // modulus only a sign byte
        {{0x30, 0x07, 0x02, 0x01, 0x00, 0x02, 0x10, 0xC1, 0x23}, std::nullopt}, // modulus runs past the end
        {{0x30, 0x07, 0x02, 0x7F, 0x00, 0x02, 0x02, 0xC1, 0x23}, std::nullopt}, // version runs past the end
        {{0x30, 0x7F, 0x02, 0x01, 0x00, 0x02, 0x02, 0xC1, 0x23}, std::nullopt}, // sequence runs past the end
        {{0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, std::nullopt},             // huge length
        {{0x30, 0x85, 0x01, 0x00, 0x00, 0x00, 0x00}, std::nullopt},             // five length bytes
        {{0x30, 0x83, 0x01}, std::nullopt},                                     // length bytes cut short
        {{0x30, 0x04, 0x02, 0x01, 0x00, 0x02}, std::nullopt},                   // modulus length missing
        // The modulus must lie inside the sequence, even when more bytes follow it.
        {{0x30, 0x05, 0x02, 0x01, 0x00, 0x02, 0x02, 0xC1, 0x23}, std::nullopt},
    };
    for (const auto& [bytes, expected] : cases) {
        const std::string der(bytes.begin(), bytes.end());
        EXPECT_EQ(RsaKeySize::bits(der), expected) << ::testing::PrintToString(bytes);
    }
}

TEST(RsaKeySizeTest, TruncatedKeysGiveNoSize) {
    const auto key = test::rsaKey(2048);
    const std::string der = test::rsaDer(key.get());
    EXPECT_EQ(RsaKeySize::bits(der), 2048u);
    // Cut in the header, in the version, inside the modulus and just after it.
    for (std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{6}, std::size_t{9}, std::size_t{100},
                            std::size_t{270}, der.size() - 1})
        EXPECT_EQ(RsaKeySize::bits(der.substr(0, cut)), std::nullopt) << cut;
}

// ---------------------------------------------------------------- JWTs

class JwtTest : public ::testing::Test {
protected:
    test::IcuLocale locale{"en_US", "UTC"};
};

const std::string hs256 = R"({"alg":"HS256","typ":"JWT"})";

TEST_F(JwtTest, ClaimsTable) {
    const std::string payload =
        R"({"iss":"https://issuer.example","aud":["api","web"],"sub":"user-7","scope":"read write",)"
        R"("scp":"ignored","iat":1700000000,"exp":1700003600.5,"other":true})";
    const auto info = TokenInfo::jwt(test::jwt(hs256, payload));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "JWT");
    EXPECT_EQ(info->facts, (Facts{{"Issued by", "https://issuer.example"},
                                  {"For", "api, web"},
                                  {"Who", "user-7"},
                                  {"Can", "read write"},
                                  {"Made", "Nov 14, 2023, 10:13\u202fPM"},
                                  {"Runs out", "Nov 14, 2023, 11:13\u202fPM"},
                                  {"Signed with", "HS256"}}));
    EXPECT_EQ(info->expires, dateFromSeconds(1700003600.5));
}

TEST_F(JwtTest, ClaimsReadAsText) {
    const std::vector<std::pair<std::string, Facts>> cases{
        {R"({})", {{"Signed with", "HS256"}}},
        {R"({"scp":["a",2,true]})", {{"Can", "a, 2, 1"}, {"Signed with", "HS256"}}},
        {R"({"sub":42,"aud":false,"iss":""})",
         {{"Issued by", ""}, {"For", "0"}, {"Who", "42"}, {"Signed with", "HS256"}}},
        {R"({"sub":{"id":1},"aud":null,"iss":1.5})", {{"Issued by", "1.5"}, {"Signed with", "HS256"}}},
        {R"({"aud":[]})", {{"For", ""}, {"Signed with", "HS256"}}},
        {R"({"iat":"1700000000","exp":"1700000000"})", {{"Signed with", "HS256"}}},
        {R"({"iat":true})", {{"Made", "Jan 1, 1970, 12:00\u202fAM"}, {"Signed with", "HS256"}}},
    };
    for (const auto& [payload, facts] : cases) {
        const auto info = TokenInfo::jwt(test::jwt(hs256, payload));
        ASSERT_TRUE(info) << payload;
        EXPECT_EQ(info->facts, facts) << payload;
        EXPECT_FALSE(info->expires) << payload;
    }
}

TEST_F(JwtTest, AlgorithmInPlainText) {
    EXPECT_EQ(TokenInfo::jwt(test::jwt(R"({"alg":"none"})", "{}"))->facts.back().second, "none");
    EXPECT_EQ(TokenInfo::jwt(test::jwt(R"({"alg":7})", "{}"))->facts.back().second, "7");
}

TEST_F(JwtTest, WhatIsNoJwt) {
    const std::string payload = test::base64Url(R"({"sub":"x"})");
    const std::string header = test::base64Url(hs256);
    const std::vector<std::string> cases{
        header + "." + payload,                                     // two pieces
        header + "." + payload + ".sig.more",                       // four pieces
        header + ".." + "sig",                                      // empty payload
        test::base64Url(R"({"typ":"JWT"})") + "." + payload + ".s", // no alg
        test::base64Url(R"(["alg"])") + "." + payload + ".s",       // header not an object
        test::base64Url("not json") + "." + payload + ".s",
        header + "." + test::base64Url("[1]") + ".s",     // payload not an object
        header + "." + payload.substr(0, 3) + "*" + ".s", // outside the alphabet
        header + ".QUJDR" + ".s",                         // length 1 mod 4 cannot be padded
        "bearer " + header + "." + payload + ".s",        // the prefix is case-sensitive
        "",
    };
    for (const auto& text : cases) EXPECT_EQ(TokenInfo::jwt(text), std::nullopt) << text;
}

TEST_F(JwtTest, BearerPrefixAndSurroundingSpaceReadLikeTheBareToken) {
    const std::string token = test::jwt(hs256, R"({"sub":"me","exp":1700000000})", "");
    const auto bare = TokenInfo::read(token);
    ASSERT_TRUE(bare);
    EXPECT_EQ(TokenInfo::read("Bearer " + token), bare);
    EXPECT_EQ(TokenInfo::read("\n\n  " + token + " \t\n\u2028"), bare);
}

TEST(TokenInfoEqualityTest, FactsCompareAsJoinedText) {
    const TokenInfo a{"JWT", {{"a=b", "c"}}, std::nullopt};
    const TokenInfo b{"JWT", {{"a", "b=c"}}, std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (TokenInfo{"JWT", {{"a=b", "c"}}, dateFromSeconds(0)}));
    EXPECT_NE(a, (TokenInfo{"JWT", {{"a=b", "c"}, {"d", "e"}}, std::nullopt}));
}

// ---------------------------------------------------------------- time left

TEST(TimeLeftTest, Boundaries) {
    const Date now = dateFromSeconds(1'700'000'000);
    const std::vector<std::pair<double, std::string>> cases{
        {0, "1 min left"},
        {30, "1 min left"},
        {59.9, "1 min left"},
        {119, "1 min left"},
        {120, "2 min left"},
        {3599, "59 min left"},
        {3600, "1 h left"},
        {86399, "23 h left"},
        {86400, "1 day left"},
        {2 * 86400 + 23 * 3600, "2 days left"},
        {12 * 86400, "12 days left"},
        {-0.5, "ran out 1 min ago"},
        {-7200, "ran out 2 h ago"},
        {-86400, "ran out 1 day ago"},
        {-86399, "ran out 23 h ago"},
        {-3 * 86400, "ran out 3 days ago"},
    };
    for (const auto& [ahead, wording] : cases)
        EXPECT_EQ(TokenInfo::timeLeft(now + std::chrono::duration<double>(ahead), now), wording) << ahead;
    // An expiry far beyond any integer's range still reads as a number of days.
    const std::string farAhead = TokenInfo::timeLeft(dateFromSeconds(1.5e29), now);
    EXPECT_TRUE(farAhead.starts_with("17361111111111") && farAhead.ends_with(" days left")) << farAhead;
    EXPECT_EQ(farAhead.size(), std::string("1736111111111111111111111 days left").size());
}

} // namespace
} // namespace mulvo
