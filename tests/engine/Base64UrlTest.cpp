#include <gtest/gtest.h>

#include "engine/Base64Url.h"

namespace mulvo {
namespace {

using Base64Url::Padding;

struct Case {
    std::string_view text;
    std::optional<std::string> refused;  // decoded with padding refused
    std::optional<std::string> optional; // decoded with padding optional
};

TEST(Base64UrlTest, DecodesBothAlphabetsWithPaddingAsAsked) {
    const Case cases[] = {
        {"", "", ""},
        {"Zm9v", "foo", "foo"},
        {"Zm8", "fo", "fo"},
        {"Zg", "f", "f"},
        {"-_-_", "\xfb\xff\xbf", "\xfb\xff\xbf"},
        {"Zm+v", "f\x6f\xaf", "f\x6f\xaf"},
        {"Z", std::nullopt, std::nullopt},      // a lone character makes no byte
        {"Zm8=", std::nullopt, "fo"},           // full padding
        {"Zg==", std::nullopt, "f"},            //
        {"Zg=", std::nullopt, "f"},             // short padding, the rest implied
        {"Zm9v=", std::nullopt, std::nullopt},  // padding a whole group
        {"Zm8==", std::nullopt, std::nullopt},  // more than the group lacks
        {"Z===", std::nullopt, std::nullopt},   //
        {"Zg==Zg", std::nullopt, std::nullopt}, // padding inside
        {"Zm 9v", std::nullopt, std::nullopt},  // blank
        {"Zm9*", std::nullopt, std::nullopt},   //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Url::decode(c.text, Padding::refused), c.refused) << c.text;
        EXPECT_EQ(Base64Url::decode(c.text, Padding::optional), c.optional) << c.text;
    }
}

} // namespace
} // namespace mulvo
