#include <gtest/gtest.h>

#include "engine/builtins/Detect.h"
#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;
namespace Builtins = mulvo::Builtins;

TEST(HighEntropyTokens, ReportRandomTokensOnTheirOwn) {
    for (const std::string& text :
         {random40, "id: " + random40 + "\n", "(" + random40 + ")", "a b " + random40 + ","}) {
        const auto found = scan(text);
        ASSERT_EQ(found.size(), 1u) << text;
        EXPECT_EQ(found[0].kind, "Possible secret");
        EXPECT_EQ(found[0].ruleID, "mulvo.entropy");
        EXPECT_EQ(found[0].value, random40);
    }
}

// A token is found after any run of short words, delimiters at every distance
// before it, and at the text's end; one a byte short of the length is not.
TEST(HighEntropyTokens, FoundAfterWordsOfEveryLength) {
    const std::string token = random40.substr(0, 24);
    for (std::size_t length = 0; length <= 30; ++length) {
        for (const char* gap : {" ", "\t", "()", "\n"}) {
            // An address rules out its own chunk's tokens, not the next chunk's.
            const std::string before = std::string(length, 'w') + gap + "a://b" + gap;
            const auto found = scan(before + token);
            ASSERT_EQ(found.size(), 1u) << length;
            EXPECT_EQ(found[0].value, token) << length;
            EXPECT_TRUE(scan(before + token.substr(1) + gap + std::string(length, 'w')).empty()) << length;
        }
    }
}

// Bytes that sit beside the delimiters ('!', '#' to '&', control bytes) join
// a chunk: an address before one still rules out the token after it, wherever
// the byte falls among the bytes read at once.
TEST(HighEntropyTokens, BytesBesideDelimitersJoinTheChunk) {
    for (const char joiner : {'!', '#', '$', '%', '&', '\x01', '*'}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            const std::string address = "a://" + std::string(length, 'w') + joiner;
            EXPECT_TRUE(scan(address + random40).empty()) << joiner << length;
            EXPECT_EQ(scan(address + " " + random40).size(), 1u) << joiner << length;
        }
    }
}

TEST(HighEntropyTokens, SkipWhatIsNoSecret) {
    const std::string hex64 = repeat("9f86d081884c7d65", 4);
    const std::string pem = "-----BEGIN CERTIFICATE-----\n" + repeat("MIIBszCCAVmgAwIBAgIU\n", 4) + random40 +
                            "\n-----END CERTIFICATE-----";
    const std::string cases[] = {
        "https://example.com/" + random40,       // address in the same chunk
        "src=data:image/png;base64," + random40, // data URL
        "x=BASE64," + random40,                  // base64 payload
        "k=Data:" + random40,                    // each mark anywhere in the chunk, in any case
        "k=data:;" + random40,                   // a mark with another stop after it
        "x=Scram-Sha-1$" + random40,
        hex64,                                      // hexadecimal, lower case
        "DEADBEEF" + repeat("0123456789ABCDEF", 3), // hexadecimal, upper case
        random40.substr(0, 23),                     // too short
        repeat(random40, 13).substr(0, 513),        // too long
        "sha512-" + random40,                       // integrity hash
        "AAAA" + random40,                          // base64 of binary data
        "/usr/" + random40,                         // path
        "~/" + random40,
        "verification code: " + random40, // context within 48 bytes
        "Public key " + random40,
        pem,                                        // inside a key block
        "W5M0MpCehiHzreSzNTczkc9d",                 // the XMP packet id
        "getUserAccountSettings2ForDisplayWindow",  // camel-case words
        "com.example.Foo3Bar.ServiceImpl9Factory",  // dotted name of words
        "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", // a documented example key
        "$2b$12$" + random40 + "Ab",                // password hashes
        "$argon2id$v=19$m=65536,t=3,p=4$" + random40,
        "SCRAM-SHA-256$4096:" + random40,
        "256 SHA256:" + random40 + " alice@laptop", // fingerprint, checksum, digest
        "v0.24.0 h1:" + random40 + "=",
        "digest: " + random40,
        "SGVsbG8gd29ybGQsIHRoaXMgaXMgYSBwbGFpbiBzZW50ZW5jZSBvZiB0ZXh0Lg==", // base64 of text
        "eyJuYW1lIjoiYWxpY2UiLCJyb2xlIjoiYWRtaW4iLCJ0ZWFtIjoib3BzIn0=",     // base64 of JSON
        "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAu1SU1LfVLPHCozMxH2Mo", // a public key's DER
    };
    for (const std::string& text : cases) EXPECT_TRUE(scan(text).empty()) << text;

    // "verif" and "public" only count within the 48 bytes before the token.
    const std::string far = "verification code follows on the next line......\n" + random40;
    ASSERT_EQ(ids(far), std::vector<std::string>{"mulvo.entropy"});
}

TEST(HighEntropyTokens, LooksRandomTestsInOrder) {
    const std::pair<std::string, bool> cases[] = {
        {random40, true},
        {"", false},
        {"abcdefghijklmnop1234567890abcd", false}, // no capitals
        {"Qm" + random40 + "Ab1C", false},         // IPFS content identifier, 46 long
        {"Qm" + random40 + "Ab1", true},           // one shorter
        {"aB3" + repeat("x", 30), false},          // low entropy
        {"aBcD1234aBcD1234aBcD1234", false},       // few distinct bytes
        {"AbCdEfGhIjKlMnOpQrStUvWxYz0", true},     // one case flip after another
        {"ABCDEFGHijklmnop0123456789", false},     // long runs, two flips
        {"src/" + random40 + "/main", false},      // path segments read as words
        {random40 + "/" + random12, true},         // no word-like segment
    };
    for (const auto& [token, random] : cases) EXPECT_EQ(Builtins::looksRandom(token), random) << token;
}

TEST(HighEntropyTokens, WordFraction) {
    const std::pair<std::string, double> cases[] = {
        {"", 0.0},
        {"1234", 0.0},
        {"hello", 1.0},
        {"XYAbcd", 4.0 / 6.0},
        {"ab1cd", 0.0},
        {"Abc", 0.0},
        {"Abcd_ef", 4.0 / 6.0},
        // Letters wedged between two key symbols are no word; one symbol is not enough.
        {"r8&wqx!xkz@vbn^3", 0.0},
        {"admin@example.org", 1.0},
        {"hello=world", 1.0},
    };
    for (const auto& [text, fraction] : cases) EXPECT_DOUBLE_EQ(Builtins::wordFraction(text), fraction) << text;
}
