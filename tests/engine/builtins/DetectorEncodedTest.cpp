#include <gtest/gtest.h>

#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

std::string base64(std::string_view text, bool urlSafe = false) {
    const std::string_view alphabet = urlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                              : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        std::uint32_t group = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) group |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) group |= static_cast<unsigned char>(text[i + 2]);
        for (std::size_t k = 0; k < 4; ++k) {
            if (i + k <= text.size())
                out += alphabet[(group >> (18 - 6 * k)) & 63];
            else if (!urlSafe)
                out += '=';
        }
    }
    return out;
}

} // namespace

TEST(EncodedSecrets, DecodedTextIsScannedAndTheEncodedSpanReported) {
    const std::string settings = base64("DB_USER=ana\nDB_PASSWORD=" + random12 + "!x\n");
    const std::string json = base64(R"({"user": "ana", "password": ")" + random12 + R"("})", true);
    const std::string pair = base64("deploy:" + random12 + "!");
    const std::pair<std::string, std::string> cases[] = {
        {"CONFIG_B64=" + settings, settings},     {"echo " + settings + " | base64 -d", settings},
        {"\"settings\": \"" + json + "\"", json}, {"data:\n  config: " + json + "\n", json},
        {"\"auth\": \"" + pair + "\"", pair},
    };
    for (const auto& [text, value] : cases) {
        const auto found = scan(text);
        ASSERT_EQ(found.size(), 1u) << text;
        EXPECT_EQ(found[0].ruleID, "mulvo.encoded") << text;
        EXPECT_EQ(found[0].value, value) << text;
    }
}

TEST(EncodedSecrets, EncodedTextWithoutASecretIsNone) {
    const std::string cases[] = {
        base64("hello world, this is a plain sentence"),
        base64("name: report, pages: 12"),
        base64("version=1.2.3"),
        base64("deploy:word"),                                   // no password in a pair this short
        "x=" + base64(R"({"id":")" + random40 + "\"}"),          // a random run alone stays public
        "blob " + base64(base64("password=" + random12 + "!x")), // one level of decoding only
    };
    for (const std::string& text : cases) EXPECT_TRUE(scan(text).empty()) << text;
}
