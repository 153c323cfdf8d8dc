#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/builtins/DetectorSupport.h"

using namespace detectors;

namespace {

struct UrlCase {
    std::string text;
    std::string id; // empty: nothing
    std::string value;
};

void expectAll(const std::vector<UrlCase>& cases) {
    for (const UrlCase& c : cases) expectOnly(c.text, c.id, c.value);
}

} // namespace

TEST(UrlPasswords, ReportOnlyThePasswordOfAnyScheme) {
    expectAll({
        {"postgres://admin:Fak3Pa55@db.example.com:5432/app", "mulvo.database-url", "Fak3Pa55"},
        {"see https://admin:Fak3Pa55@example.com/x", "mulvo.url-password", "Fak3Pa55"},
        {"PostgreSQL://admin:Fak3Pa55@db", "mulvo.database-url", "Fak3Pa55"},
        {"HTTPS://admin:Fak3Pa55@example.com", "mulvo.url-password", "Fak3Pa55"},
        {"jdbc:mysql://admin:Fak3Pa55@db:3306/x", "mulvo.database-url", "Fak3Pa55"},
        {"JDBC:MySQL://admin:Fak3Pa55@db", "mulvo.database-url", "Fak3Pa55"},
        {"mongodb+srv://admin:Fak3Pa55@cluster0", "mulvo.database-url", "Fak3Pa55"},
        {"https://admin:p%40ss%21word@example.com", "mulvo.url-password", "p%40ss%21word"},
        {"postgres://abc:abc@db", "", ""},                             // user equal to password
        {"postgres://admin:ab@db", "", ""},                            // password too short
        {"postgres://:Fak3Pa55@db", "mulvo.database-url", "Fak3Pa55"}, // empty user
        {"rediss://:Fak3Pa55@cache:6380", "mulvo.database-url", "Fak3Pa55"},
        {"postgresql+psycopg2://app:Fak3Pa55@db/app", "mulvo.database-url", "Fak3Pa55"}, // driver suffix
        {"influxdb://admin:Fak3Pa55@metrics:8086", "mulvo.url-password", "Fak3Pa55"},    // any other scheme
        {"foo://admin:Fak3Pa55@example.com", "mulvo.url-password", "Fak3Pa55"},
        {"redis://:ab@cache", "", ""}, // password too short
        // Characters beyond ASCII: a password is counted in characters, not bytes.
        {"https://j\u00fcrgen:p\u00e4ssw\u00f6rd9@example.com", "mulvo.url-password", "p\u00e4ssw\u00f6rd9"},
        {"redis://:\u00e4\u00f6\u00fc@cache", "mulvo.database-url", "\u00e4\u00f6\u00fc"},
        {"redis://:\u00e4\u00f6@cache", "", ""},
        {"redis://:changeme@cache", "", ""},    // placeholder
        {"redis://[[user:]pass@]host", "", ""}, // a syntax description
        {"http://[user[:pass]@]proxy", "", ""},
        {"postgres://admin@db", "", ""},                         // no password
        {"postgres://admin:Fak3Pa55@/db", "", ""},               // no host after "@"
        {"https://admin:password@example.com", "", ""},          // placeholder
        {"xxxxxxxxxxxxxpostgresql://admin:Fak3Pa55@db", "", ""}, // scheme run longer than 21
        {"https://example.com/a:b@c", "", ""},                   // "@" only after the path starts
        // "#" and "?" in a password written without escapes, when its "@" follows.
        {"https://eva:Qu1ck154#fvP@localhost/pypi/simple", "mulvo.url-password", "Qu1ck154#fvP"},
        {"https://app:UmGvp7ia?Lxj@10.0.3.17/simple", "mulvo.url-password", "UmGvp7ia?Lxj"},
        {"https://host.example:8443/health?next=a@b", "", ""}, // a query with an "=" before the "@"
        {"https://host.example:8443/x#frag@y", "", ""},        // the path started before
        {"http://localhost:3000#/users/me@x", "", ""},         // "/" ends it
    });
}

TEST(UrlPasswords, MalformedAddressesDoNotStopTheWalk) {
    // Each of these stops inside the authority or drops its finding; the walk goes on.
    const std::string text = repeat("postgres://admin@db ", 200) + repeat("https://abc:abc@x ", 200) +
                             repeat("a://b:c@", 200) + "\nredis://cache:Fak3Pa55@localhost";
    const auto found = scan(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ruleID, "mulvo.database-url");
    EXPECT_EQ(found[0].value, "Fak3Pa55");
}

TEST(UrlPasswords, FindEveryAddressInAText) {
    const auto found = scan("a=mysql://root1:Fak3Pa55@h1 b=https://bob:0therPa55@h2");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].value, "Fak3Pa55");
    EXPECT_EQ(found[1].value, "0therPa55");
}

TEST(Headers, AuthorizationNeedsEntropyOfTwoAndAHalf) {
    // "aabbcdef" has exactly 2.5 bits per byte, "aaabbcde" about 2.16.
    expectAll({
        {"Authorization: Bearer aabbcdef", "mulvo.authorization", "aabbcdef"},
        {"Authorization: Bearer aaabbcde", "", ""},
        {"proxy-authorization: basic " + random12, "mulvo.authorization", random12},
        {"curl -H 'AUTHORIZATION: Token " + random12 + "'", "mulvo.authorization", random12},
        {"headers = {\"authorization\": \"Bearer " + random12 + "\"}", "mulvo.authorization", random12},
        {"Authorization:\nBearer " + random12 + "\n", "mulvo.authorization", random12}, // value on the next line
        {"Authorization: Bearer placeholder", "", ""},
    });
}

// A long line gives the same values wherever on it they stand, under each
// name a header has, in ASCII text and in text beyond it.
TEST(Headers, FoundAnywhereOnALongLine) {
    std::string filler;
    while (filler.size() < 3000) filler += " lorem ipsum dolor sit amet";
    const std::string headers[] = {
        "Authorization: Bearer ",
        "X-API-Key: ",
        "api-key: ",
        "X-Goog-Api-Key: ",
        "X-Auth-Token: ",
        "X-Access-Token: ",
        "X-Vault-Token: ",
        "X-Figma-Token: ",
        "X-Shopify-Access-Token: ",
        "Ocp-Apim-Subscription-Key: ",
        "proxy-authorization = \"Token ",
        // a quote and blanks between a name and its separator
        "\"X-Auth-Token\" \t: ",
        "'Authorization'\t= Bearer ",
    };
    // Past ASCII, a line is searched whole: its findings are the reference.
    std::vector<std::string> ids[2];
    for (int beyond = 0; beyond < 2; ++beyond) {
        std::string line;
        for (const std::string& name : headers) line += " " + name + random12 + filler + (beyond ? " caf\xc3\xa9" : "");
        const auto found = scan(line);
        ASSERT_EQ(found.size(), std::size(headers)) << beyond;
        for (const auto& match : found) {
            EXPECT_EQ(match.value, random12) << beyond;
            ids[beyond].push_back(match.ruleID);
        }
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(std::count(ids[0].begin(), ids[0].end(), "mulvo.authorization"), 3);
    EXPECT_EQ(std::count(ids[0].begin(), ids[0].end(), "mulvo.api-key-header"), std::ssize(headers) - 3);
}

// A long line's names are found from its first byte to its last, in any case,
// and one right after another's value.
TEST(Headers, FoundAtTheEdgesOfALongLine) {
    std::string filler;
    while (filler.size() < 3000) filler += " lorem ipsum dolor sit amet";
    for (const std::string name : {"AUTHORIZATION: BEARER ", "authorization: bearer ",
                                   "Ocp-Apim-Subscription-Key: ", "OCP-APIM-SUBSCRIPTION-KEY: ", "X-API-KEY: "}) {
        for (const std::string& line : {name + random12 + filler, filler + " " + name + random12,
                                        filler + " " + name + random12 + " " + name + random12}) {
            const auto found = scan(line);
            ASSERT_FALSE(found.empty()) << name << line.substr(0, 40);
            for (const auto& match : found) EXPECT_EQ(match.value, random12) << name;
        }
    }
}

// A name and its separator apart by a blank beyond ASCII (U+00A0) are matched
// only where the line is searched whole: each header's lines are, whichever
// other header's lines, found ASCII before, stand around them.
TEST(Headers, LinesBeyondAsciiSearchedWholeBesideAsciiHeaders) {
    const std::string blank = "\xc2\xa0";
    const std::string wide = "X-API-Key" + blank + ": " + random12;
    const std::string plain = "X-API-Key: " + random12;
    const std::string bearer = "Authorization: Bearer " + random12;
    const std::string wideBearer = "Authorization" + blank + ": Bearer " + random12;
    const struct {
        std::string text;
        std::size_t authorizations, apiKeys;
    } cases[] = {
        {wide, 0, 1},
        {bearer + "\n" + wide, 1, 1},
        {wide + "\n" + bearer, 1, 1},
        {wideBearer + "\n" + plain, 1, 1},
        {bearer + "\n" + plain + "\n" + wide, 1, 2},
        {bearer + "\n" + plain + "\n\n" + wide + "\n" + bearer, 2, 2},
    };
    for (const auto& c : cases) {
        const auto found = scan(c.text);
        const auto count = [&](std::string_view id) {
            return static_cast<std::size_t>(std::count_if(found.begin(), found.end(), [&](const auto& match) {
                return match.ruleID == id && match.value == random12;
            }));
        };
        EXPECT_EQ(count("mulvo.authorization"), c.authorizations) << c.text;
        EXPECT_EQ(count("mulvo.api-key-header"), c.apiKeys) << c.text;
    }
}

TEST(Headers, ApiKeyHeadersNeedTwelveCharactersAndEntropyOfThree) {
    // "a1b2c3d4a1b2c3d4" has exactly 3.0 bits per byte, "aaaabbcc11223344" 2.75.
    expectAll({
        {"X-API-Key: a1b2c3d4a1b2c3d4", "mulvo.api-key-header", "a1b2c3d4a1b2c3d4"},
        {"X-API-Key: aaaabbcc11223344", "", ""},
        {"x-api-key: a1b2c3d4e5f", "mulvo.assignment", "a1b2c3d4e5f"}, // eleven: only an assignment
        {"-H \"Private-Token: " + random12 + "\"", "mulvo.api-key-header", random12},
        {"Ocp-Apim-Subscription-Key: " + random12, "mulvo.api-key-header", random12},
        {"X-Vault-Token:\n" + random12, "", ""}, // no extra line for these headers
    });
}
