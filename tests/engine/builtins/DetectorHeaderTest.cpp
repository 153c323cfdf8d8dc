#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Builtins.h"
#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

using Finding = std::tuple<std::string, std::size_t, std::size_t>;

std::vector<Finding> headerFindings(std::string_view text) {
    const mulvo::Lower lower(text);
    mulvo::Found found(text);
    mulvo::Builtins::authHeaders(text, lower, found);
    std::vector<Finding> out;
    for (const mulvo::Found::Item& item : found.items()) out.emplace_back(item.id, item.range.start, item.range.end);
    return out;
}

// An ASCII line is read by the headers' own matcher; one that holds another
// character goes to their regexes. An 'é' after a blank at the end joins no
// match, so both must find the same.
std::vector<Finding> regexFindings(const std::string& text) { return headerFindings(text + " \xc3\xa9"); }

TEST(DetectorHeader, MatcherFindsWhatTheRegexFinds) {
    const std::string value = random32;
    const std::vector<std::string> cases = {
        "Authorization: Bearer " + value,
        "curl -H 'proxy-Authorization: bearer " + value + "'",
        "xproxy-authorization: Bearer " + value, // no boundary before "proxy-", one before "authorization"
        "_authorization: Bearer " + value,
        "9authorization=token " + value,
        "authorization\"  :  'token  " + value,
        "authorization'\t=\x0b\"Basic\x0c\r" + value,
        "authorization: bearerx " + value,                                 // a scheme needs a blank after it
        "authorization: Beaver " + value + " authorization: box " + value, // near schemes
        "authorization: Bearer Xq7Kd2L",                                   // value too short
        "authorization: Bearer " + value + "," + value,
        "authorization: sso-key " + value + " authorization: ghtoken " + value,
        "authorization: Digest " + value + "authorization: apikey " + value,
        "authorization:: Bearer " + value,
        "Authorization: Bearer Authorization: Bearer " + value, // a value may hold ':'
        "authorization: bearer\n " + value,                     // blanks go over a line feed
        "Authorization\n: Bot\n" + value,
        "X-API-Key: " + value,
        "\"x-api-key\": \"" + value + "\"",
        "x-goog-api-key: " + value,
        "X-Shopify-Access-Token: " + value,
        "ocp-apim-subscription-key : " + value,
        "private-token:" + value,
        "x-vault-token:\t\"" + value,
        "X-aPi-KeY:" + value + " x-figma-token: " + value,
        "api-key = " + value, // no '=' after these names
        "my-api-key: " + value,
        "xapi-key: " + value,
        "x-api-key-x: " + value,
        "x-api-key: " + value.substr(0, 11),
        "--token: " + value,
        "x-auth--token: " + value,
        "x-access-token: x-access-token: " + value,
        "x-api-key:" + value + "x-api-key:" + value,
        "X-Auth-Token: " + value + "=" + value + " Authorization: Basic " + value,
    };
    for (const std::string& text : cases) EXPECT_EQ(headerFindings(text), regexFindings(text)) << text;
}

// Headers made of parts, each part at random among near misses of its own.
TEST(DetectorHeader, MatcherFindsWhatTheRegexFindsInRandomMixes) {
    const std::vector<std::vector<std::string>> slots = {
        {"", "", "", "", "x", "_", "7", "-", " ", "'", "\n"},
        {"Authorization", "proxy-authorization", "PROXY-", "X-API-Key", "api-key", "x-goog-api-key", "x-Auth-Token",
         "x-shopify-access-token", "Ocp-Apim-Subscription-Key", "private-token", "-token", "-key", "authorizatio"},
        {"", "", "", "", "\"", "'", "x", "-"},
        {"", "", "", " ", " ", "  ", "\t", "\r", "\x0b", "\n"},
        {":", ":", ":", ":", "=", "=", ";", "", "::"},
        {"", "", " ", " ", "\t ", "\x0c", "\n"},
        {"", "", "", "\"", "'"},
        {"", "", "", "bearer ", "Basic  ", "token\t", "bot ", "sso-key ", "ghtoken ", "apikey\n", "digest", "bearerx ",
         "Beaver ", "box ", "BOT"},
        {random32, random32, random12, random12.substr(0, 7), random12.substr(0, 11), "a.b_c~d+e/f:g=h-" + random12, "",
         "@"},
        {"", "", " ", " ", ",", "\"", "x-api-key", ":"},
    };
    std::mt19937 random(84);
    std::size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t headers = 1 + random() % 4;
        for (std::size_t header = 0; header < headers; ++header)
            for (const std::vector<std::string>& slot : slots) text += slot[random() % slot.size()];
        // At most one line feed: an Authorization header's window takes the
        // next line too, so the 'é' sends it to the regex; an API key on the
        // first of two lines is read by the matcher both times.
        const std::size_t feed = text.find('\n');
        if (feed != std::string::npos)
            std::replace(text.begin() + static_cast<std::ptrdiff_t>(feed) + 1, text.end(), '\n', ' ');
        const std::vector<Finding> expected = regexFindings(text);
        found += expected.empty() ? 0 : 1;
        ASSERT_EQ(headerFindings(text), expected) << text;
    }
    EXPECT_GT(found, 300u); // the mixes do hold headers
}

} // namespace
