#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Pattern.h"
#include "engine/SecretMatch.h"
#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

struct Expected {
    std::string name;
    std::string text;
    std::string id;    // empty: nothing at all
    std::string value; // the reported secret
};

void expectFinds(const Expected& c) {
    SCOPED_TRACE(c.name);
    expectOnly(c.text, c.id, c.value);
}

const std::string hex32 = repeat("0123456789abcdef", 2);

} // namespace

TEST(ProviderPatterns, FindEachProviderAndItsSecretPart) {
    const std::string webhookToken = repeat("Fake_Token-", 6) + "ab"; // 68 characters
    const std::string webhook = "https://discord.com/api/webhooks/123456789012345678/" + webhookToken;
    const std::string dsn = "https://" + hex32 + "@o12.ingest." + "sentry.io/4501";
    const std::string supabase = std::string("sbp") + "_" + repeat("0a1b2c3d4e", 4);
    const std::string supabaseSecret = std::string("sb_") + "secret_" + repeat("FakeKey0", 4);
    const std::string netlify = std::string("nfp") + "_" + repeat("Fake0", 8);
    const std::string fcm = std::string("AAAA") + "Fake123:" + "APA91b" + repeat("Fake_Key-", 13);
    const std::string whsec = std::string("whsec") + "_" + repeat("Fake+Key/", 4);
    const std::string notion = std::string("secret") + "_" + repeat("Fake0", 8) + "abc";
    const std::string botToken = std::string("MTExMTExMTExMTExMTExMTEx") + ".FakeAb." + repeat("FakeSig", 4);
    const Expected cases[] = {
        {"discord webhook", "hook: " + webhook, "mulvo.discord-webhook", webhookToken},
        {"discord webhook, older domain",
         "https://canary.discordapp.com/api/webhooks/123456789012345678/" + webhookToken, "mulvo.discord-webhook",
         webhookToken},
        {"discord bot token", "bot " + botToken, "mulvo.discord-bot", botToken},
        {"discord-shaped token without a user id", "bot MzzzzzzzzzzzzzzzzzzzzzzZ.FakeAb." + repeat("FakeSig", 4), "",
         ""},
        {"sentry DSN reports the whole address", "SENTRY: " + dsn, "mulvo.sentry-dsn", dsn},
        {"supabase token", "use " + supabase + " now", "mulvo.supabase-pat", supabase},
        {"supabase secret key", supabaseSecret, "mulvo.supabase-secret", supabaseSecret},
        {"netlify token", netlify, "mulvo.netlify-pat", netlify},
        {"firebase key", fcm, "mulvo.fcm", fcm},
        {"stripe webhook secret", whsec, "mulvo.stripe-whsec", whsec},
        {"notion token", notion, "mulvo.notion-secret", notion},
        {"notion-shaped token one short", notion.substr(0, notion.size() - 1), "", ""},
    };
    for (const Expected& c : cases) expectFinds(c);
}

TEST(PrivateKeyBlocks, NeedFortyLettersOrDigitsInTheBody) {
    const auto block = [](std::string_view type, const std::string& body) {
        return "-----BEGIN " + std::string(type) + "-----\n" + body + "\n-----END " + std::string(type) + "-----";
    };
    const std::string body39 = repeat("Ab1+/", 13); // 39 letters and digits
    const std::string body40 = body39 + "z";
    const std::string encrypted = "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,0011\n\n" + body39;
    const std::string escaped = "\"-----BEGIN PRIVATE KEY-----\\n" + body40 + "\\n-----END PRIVATE KEY-----\"";
    const std::string unfinished = "key:\n-----BEGIN OPENSSH PRIVATE KEY-----\n" + body40 + "\nmore";
    const Expected cases[] = {
        {"39 letters and digits", block("RSA PRIVATE KEY", body39), "", ""},
        {"40 letters and digits", block("RSA PRIVATE KEY", body40), "mulvo.private-key",
         block("RSA PRIVATE KEY", body40)},
        {"header lines do not count", block("RSA PRIVATE KEY", encrypted), "", ""},
        {"escaped line breaks", escaped, "mulvo.private-key", escaped.substr(1, escaped.size() - 2)},
        {"no end line runs to the end", unfinished, "mulvo.private-key", unfinished.substr(5)},
        {"PGP form", block("PGP PRIVATE KEY BLOCK", body40), "mulvo.private-key",
         block("PGP PRIVATE KEY BLOCK", body40)},
        {"public key", block("PUBLIC KEY", body40), "", ""},
        {"certificate", block("CERTIFICATE", body40), "", ""},
    };
    for (const Expected& c : cases) expectFinds(c);
}

// Each block runs from its begin line to the first end line after it, or to
// the end of the text, as the lazy regex of one block reads it.
TEST(PrivateKeyBlocks, EndWhereTheLazyRegexEndsThem) {
    const std::string body = "\n" + repeat("Ab1+/", 13) + "z\n"; // 40 letters and digits
    struct Family {
        const char* regex;
        std::vector<std::string> parts;
    };
    const Family families[] = {
        {R"(-----BEGIN[A-Z0-9 ]{0,20}PRIVATE KEY(?: BLOCK)?-----[\s\S]*?(?:-----END[A-Z0-9 ]{0,20}PRIVATE KEY(?: BLOCK)?-----|\z))",
         {"-----BEGIN RSA PRIVATE KEY-----" + body, "-----BEGIN PRIVATE KEY-----" + body,
          "-----BEGIN PGP PRIVATE KEY BLOCK-----" + body, "-----BEGIN ABCDEFGHIJKLMNOPQRSTU PRIVATE KEY-----" + body,
          "-----END RSA PRIVATE KEY-----", "-----END PRIVATE KEY-----", "-----END PGP PRIVATE KEY BLOCK-----",
          "-----END ABCDEFGHIJKLMNOPQRSTU PRIVATE KEY-----", "-----END PRIVATE KEY BLOCK", "-----", "\n", "x",
          "\xc3\xa9"}},
        {R"(---- BEGIN SSH2 (?:ENCRYPTED )?PRIVATE KEY ----[\s\S]*?(?:---- END SSH2 (?:ENCRYPTED )?PRIVATE KEY ----|\z))",
         {"---- BEGIN SSH2 PRIVATE KEY ----" + body, "---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----" + body,
          "---- END SSH2 PRIVATE KEY ----", "---- END SSH2 ENCRYPTED PRIVATE KEY ----", "---- END SSH2 ", "\n", "x"}},
    };
    std::uint32_t seed = 7;
    const auto next = [&seed](std::size_t below) {
        seed = seed * 1103515245U + 12345U;
        return static_cast<std::size_t>(seed >> 8) % below;
    };
    for (const Family& family : families) {
        const std::unique_ptr<mulvo::Pattern> lazy = mulvo::Pattern::compile(family.regex);
        ASSERT_TRUE(lazy);
        for (int round = 0; round < 300; ++round) {
            std::string text;
            for (std::size_t count = 1 + next(10); count > 0; --count) text += family.parts[next(family.parts.size())];
            std::vector<mulvo::TextRange> expected, found;
            lazy->forEachMatch(text, [&](const mulvo::Pattern::Match& match) {
                expected.push_back(*match.groups[0]);
                return true;
            });
            for (const mulvo::SecretMatch& match : scan(text))
                if (match.ruleID == "mulvo.private-key") found.push_back(match.range);
            EXPECT_EQ(found, expected) << text;
        }
    }
}

TEST(PrivateKeyBlocks, PuttyKeyFilesPrivateLines) {
    for (std::string_view eol : {"\n", "\r\n"}) {
        const std::string privateLines = repeat("AAAAIFakeKeyFake", 4) + eol.data() + "AAAAIFakeKeyFake";
        const std::string file = std::string("PuTTY-User-Key-File-3: ssh-ed25519") + eol.data() + "Encryption: none" +
                                 eol.data() + "Comment: fake" + eol.data() + "Public-Lines: 1" + eol.data() +
                                 "AAAAC3NzaC1lZDI1NTE5" + eol.data() + "Private-Lines: 2" + eol.data() + privateLines +
                                 eol.data() + "Private-MAC: 00ff" + eol.data();
        const auto found = scan("saved:\n" + file);
        ASSERT_EQ(found.size(), 1u) << "line ends " << eol.size();
        EXPECT_EQ(found[0].ruleID, "mulvo.putty-key");
        EXPECT_EQ(found[0].value, privateLines);
    }
}

TEST(PrivateKeyContainers, FindTheSecretPartOfEachForm) {
    const std::string body = repeat("Ab1+/", 13) + "z"; // 40 letters and digits
    const std::string b64url = repeat("Fake_Key-Part", 4);
    const std::string bech = repeat("qpzry9x8gf2tvdw0s3jn54khce6mua7l", 2).substr(0, 58);
    const std::string base58 = repeat("9s21ZrQH143K3Gk", 8).substr(0, 107);
    const std::string ssh2 = "---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----\nComment: \"fake\"\n" + body +
                             "\n---- END SSH2 ENCRYPTED PRIVATE KEY ----";
    const std::string jwkPublic = R"({"kty":"EC","crv":"P-256","x":")" + b64url + R"(","y":")" + b64url + "\"";
    const Expected cases[] = {
        {"SSH2 block", "saved:\n" + ssh2 + "\n", "mulvo.private-key", ssh2},
        {"one-line block", "-----BEGIN PRIVATE KEY-----" + body + "-----END PRIVATE KEY-----", "mulvo.private-key",
         "-----BEGIN PRIVATE KEY-----" + body + "-----END PRIVATE KEY-----"},
        {"one-line block of 39 letters",
         "-----BEGIN PRIVATE KEY-----" + repeat("Ab1+/", 13) + "-----END PRIVATE KEY-----", "", ""},
        // Without an end line the block runs to the end; a header line's letters do not count.
        {"unended block", "-----BEGIN PRIVATE KEY-----\\nProc-Type: 4,ENCRYPTED\\n" + body + "\\n", "mulvo.private-key",
         "-----BEGIN PRIVATE KEY-----\\nProc-Type: 4,ENCRYPTED\\n" + body + "\\n"},
        {"unended block of 39 letters", "-----BEGIN PRIVATE KEY-----\\nProc-Type: 4,ENCRYPTED\\n" + repeat("Ab1+/", 13),
         "", ""},
        {"JWK private exponent", jwkPublic + R"(,"d":")" + b64url + "\"}", "mulvo.jwk", b64url},
        {"JWK symmetric key", R"({"kty": "oct", "k": ")" + b64url + "\"}", "mulvo.jwk", b64url},
        {"JWK public only", jwkPublic + "}", "", ""},
        {"XML private exponent", "<RSAKeyValue><Exponent>AQAB</Exponent><D>" + body + "</D></RSAKeyValue>",
         "mulvo.xml-key", body},
        {"XML public only", "<RSAKeyValue><Modulus>" + body + "</Modulus></RSAKeyValue>", "", ""},
        {"age identity", "AGE-SECRET-KEY-1" + repeat("QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L", 2).substr(0, 58),
         "mulvo.named-key", "AGE-SECRET-KEY-1" + repeat("QPZRY9X8GF2TVDW0S3JN54KHCE6MUA7L", 2).substr(0, 58)},
        {"extended private key", "m/44' xprv" + base58, "mulvo.named-key", "xprv" + base58},
        {"extended public key", "xpub" + base58, "", ""},
        {"Nostr secret key", "nsec1" + bech, "mulvo.named-key", "nsec1" + bech},
        {"Nostr public key", "npub1" + bech, "", ""},
        {"minisign secret key", "untrusted comment: minisign encrypted secret key\n" + body + "\n", "mulvo.named-key",
         body},
        {"minisign public key", "untrusted comment: minisign public key 0011\n" + body + "\n", "", ""},
    };
    for (const Expected& c : cases) expectFinds(c);
}

TEST(JsonWebTokens, NeedAHeaderThatNamesAnAlgorithm) {
    const std::string payload = ".eyJzdWIiOiJmYWtlLXVzZXIifQ." + repeat("FakeSignature", 2);
    const std::string withAlg = std::string("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0") + payload;
    const auto idsOf = [](const std::string& token) { return ids("Bearer: " + token + "\n"); };
    EXPECT_EQ(idsOf(withAlg), std::vector<std::string>{"mulvo.jwt"});
    EXPECT_EQ(scan(withAlg)[0].value, withAlg);
    for (const std::string& header : {std::string("eyJ0eXAiOiJKV1QifQ"),                       // {"typ":"JWT"}
                                      std::string("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn"),       // cut JSON
                                      std::string("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0xy")}) { // not base64
        for (const std::string& id : idsOf(header + payload)) EXPECT_NE(id, "mulvo.jwt") << header;
    }
}

// The header must be one JSON value, strictly: what a standard parser accepts.
TEST(JsonWebTokens, HeaderJsonIsReadStrictly) {
    const auto base64url = [](const std::string& bytes) {
        static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string out;
        std::uint32_t bits = 0;
        int count = 0;
        for (unsigned char byte : bytes) {
            bits = (bits << 8) | byte;
            for (count += 8; count >= 6; count -= 6) out += alphabet[(bits >> (count - 6)) & 63];
        }
        if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
        return out;
    };
    const auto nested = [](int depth) {
        return R"({"alg":"none","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    const std::string payload = ".eyJzdWIiOiJmYWtlLXVzZXIifQ." + repeat("FakeSignature", 2);
    const std::pair<std::string, bool> cases[] = {
        {R"({"alg":"HS256"})", true},
        {"{\"alg\":1}\n\t", true},
        {R"({"alg":18446744073709551615,"n":-9223372036854775808})", true},
        {R"({"alg":1.5e3,"tiny":1e-400})", true},
        {nested(1024), true},
        {nested(1025), false},
        {R"({"alg":100000000000000000000})", false},
        {R"({"alg":-9223372036854775809})", false},
        {R"({"alg":1e400})", false},
        {R"({"alg":"x"} x)", false},
        {std::string(R"({"alg":"x"})") + '\0', false},
        {R"({"alg":"\ud800"})", false},
        {"{\"alg\":\"\xC3\"}", false},
        {R"({"x":{"alg":1}})", false},
    };
    for (const auto& [header, isToken] : cases) {
        const std::vector<std::string> found = ids("Bearer: " + base64url(header) + payload + "\n");
        const bool named = std::find(found.begin(), found.end(), "mulvo.jwt") != found.end();
        EXPECT_EQ(named, isToken) << header.substr(0, 60);
    }
}
