#include <gtest/gtest.h>

#include "engine/builtins/Detect.h"
#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;
namespace Builtins = mulvo::Builtins;

namespace {

const std::string hex40 = repeat("0123456789abcdef", 3).substr(0, 40);
const std::string base36 = "k3j9x2m8q7w1e5r4t6y0u2i8o3p9a1s7d5f3g8h2"; // one case and digits

// A short body whose CRC-32 closes it, in the three ways formats write it.
const std::string checksummedBody = "zpt_Xq7Kd2Lm9PvR4t3B0TqQ";  // of the body
const std::string checksummedWhole = "zpt_Xq7Kd2Lm9PvR4t29701Z"; // of prefix and body
const std::string checksummedOther = "zpt_Xq7Kd2Lm9PvR4t3b0tQq"; // lower case first in base62

} // namespace

TEST(BareTokens, FoundByPrefixSeparatorAndRandomBody) {
    const std::pair<std::string, std::string> cases[] = {
        {"tok_" + random40, "tok_" + random40},
        {"TKN-" + random40, "TKN-" + random40},
        {"rt." + random40, "rt." + random40},
        {"sk-live-" + random32, "sk-live-" + random32}, // a word for the token's use
        {"ak_" + hex40, "ak_" + hex40},
        {"qz_" + base36, "qz_" + base36},
        {"client = Client(\"tok_" + random40 + "\")", "tok_" + random40},
        {"[\"tok_" + random40 + "\"]", "tok_" + random40},
        {checksummedBody, checksummedBody},
        {"copied: " + checksummedWhole, checksummedWhole},
        {checksummedOther, checksummedOther},
    };
    for (const auto& [text, value] : cases) expectOnly(text, "mulvo.token", value, "Access token");
}

TEST(BareTokens, PrefixedWordsAndIdsAreNone) {
    std::string wrongSum = checksummedBody;
    wrongSum.back() = 'R';
    const std::string cases[] = {
        "snake_case_identifier_for_orders_handler_impl",
        "tok_abcdefghijklmnopqrstuvwxyzabcdefgh", // no digit
        "sha_" + hex40 + hex40.substr(0, 24),     // a hash's name before hexadecimal
        "build_" + hex40,                         // longer words name ids too
        "pk_live_" + random40,                    // published by design
        "evt_" + hex40,                           // an object id
        "user_" + random40.substr(0, 27),         // an object id with a KSUID
        wrongSum,                                 // checksum fails, body too short alone
        "main.4f3a2b1c9d8e7f6a5b4c3d2e1f0a9b8c.chunk.js",
        "com.example.Foo3Bar.ServiceImpl9Factory",
        "tok_Kx8Lq2Vn9Wz4Rt7YpB3mEXAMPLE9dF", // shaped like a token, marked as an example
    };
    for (const std::string& text : cases) EXPECT_TRUE(scan(text).empty()) << text;
}

TEST(BareTokens, CompoundTokensAreFoundWhole) {
    const std::string uuid = "9a189034-cdeb-4e68-97e5-fd8cd1cb5a4d";
    const std::pair<std::string, std::string> cases[] = {
        {"LGENQQVA4LKSGJAPCXT7:" + random40, "LGENQQVA4LKSGJAPCXT7:" + random40}, // key id and secret
        {"use 5681841770:" + random32 + " now", "5681841770:" + random32},        // bot id and secret
        {uuid + ":" + random40, uuid + ":" + random40},
        {random32 + ":" + random12 + "Ab3x", random32 + ":" + random12 + "Ab3x"}, // secret and a random part
        {"ry_2aYrfCh0." + random40, "ry_2aYrfCh0." + random40},
        {random32.substr(0, 24) + ".eRVlBg." + random40, random32.substr(0, 24) + ".eRVlBg." + random40},
        {"deploy:" + random40, random40}, // a user name is no part of the token
        {"https:" + random40, random40},
    };
    for (const auto& [text, value] : cases) {
        const auto found = scan(text);
        ASSERT_EQ(found.size(), 1u) << text;
        EXPECT_EQ(found[0].value, value) << text;
    }
}

TEST(BareTokens, ShapeTests) {
    EXPECT_TRUE(Builtins::checksummedToken(checksummedBody));
    EXPECT_FALSE(Builtins::checksummedToken("zpt-Xq7Kd2Lm9PvR4t3B0TqQ"));   // checksummed formats use '_'
    EXPECT_FALSE(Builtins::checksummedToken("zpt_Xq7Kd2Lm9P3B0TqQ"));       // body under fourteen
    EXPECT_FALSE(Builtins::prefixedToken("t_" + random40));                 // one-letter prefix
    EXPECT_FALSE(Builtins::prefixedToken("tok." + random40 + ".x"));        // a dot inside a dotted token's body
    EXPECT_FALSE(Builtins::prefixedToken("tok_" + random40.substr(0, 27))); // object ids have bodies up to 27
    EXPECT_FALSE(Builtins::compoundToken("version.2." + random12));         // too short, words
}
