// What a rule reports is what gets masked: over every rule's own examples the
// reported range must hold the secret value and little else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/SecretScanner.h"
#include "resources/ShippedRules.h"
#include "support/Paths.h"

namespace mulvo {
namespace {

using shipped::readFile;

// Why a reported value is not a whole secret and nothing else, or empty when it
// is. Only a key block may span lines.
std::string spanFault(std::string_view value, bool multiLine) {
    if (value.size() < 4) return "a piece too short to be the secret";
    const std::string_view edges = "\"' \t\r\n,;\\";
    if (edges.find(value.front()) != std::string_view::npos || edges.find(value.back()) != std::string_view::npos)
        return "quotes, blanks or separators at its edge";
    if (!multiLine && value.find('\n') != std::string_view::npos) return "runs over a line end";
    const bool address = value.find("://") != std::string_view::npos || value.find('?') != std::string_view::npos;
    for (std::size_t amp = value.find('&'); !address && amp != std::string_view::npos; amp = value.find('&', amp + 1)) {
        std::size_t i = amp + 1;
        while (i < value.size() && (std::isalnum(static_cast<unsigned char>(value[i])) || value[i] == '_')) ++i;
        if (i > amp + 1 && i < value.size() && value[i] == '=') return "runs on past a parameter's '&'";
    }
    return "";
}

TEST(RuleSpans, EveryExampleFindingIsTheSecret) {
    const std::vector<SecretRule> rules = SecretScanner::load(shipped::rulesFile())->rules();
    const auto examples = nlohmann::json::parse(readFile(mulvo::test::sourcePath("tests/resources/examples.json")));
    for (const auto& entry : examples) {
        const std::string id = entry.at("id").get<std::string>();
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const SecretRule& r) { return r.id == id; });
        ASSERT_NE(rule, rules.end()) << id;
        const SecretScanner alone({*rule});
        for (const std::string& text : entry.at("examples").get<std::vector<std::string>>()) {
            for (const SecretMatch& match : alone.scan(text)) {
                const std::string fault = spanFault(match.value, match.kind == "Private key");
                EXPECT_EQ(fault, "") << id << " reports [" << match.value << "] in: " << text;
            }
        }
    }
}

// What the whole rule set reports in texts where a range easily runs wide: the
// value alone, never the setting's or the scheme's name, never past a line end
// or a parameter's '&', and a compound token whole.
TEST(RuleSpans, TheWholeSetReportsTheValueAlone) {
    const auto scanner = SecretScanner::load(shipped::rulesFile());
    // Built from parts: no token-shaped literal in the sources.
    const std::string random = "Zx81Kq92Lw0Pm3VbQ9aZ";
    const std::string compound = "MTk4NjIyNDgzNDcxOTI1MjQ4." + std::string("Cl2FMQ") + ".ZnCjm1XVW7vRze4b7Cq4se7kKWs";
    struct Case {
        std::string text;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"Authorization: Bearer " + random, {random}},
        {"curl -H 'Authorization: Basic " + random + "' https://x", {random}},
        {"API_TOKEN=\nDB_HOST=" + random, {}},
        {"password =\nuser = " + random, {}},
        {"https://example.org/cb?token=" + random + "&state=Hq7vN2xKp9w", {random}},
        {"grant_type=password&password=Hq7vN2xKp9w&client_id=app", {"Hq7vN2xKp9w"}},
        {"String dbPassword = \"Hq7vN2xKp9w\";", {"Hq7vN2xKp9w"}},
        {"<connection password=\"Hq7vN2xKp9w\" user=\"app\"/>", {"Hq7vN2xKp9w"}},
        {"tool --password Tr0ub4dor3x --host db", {"Tr0ub4dor3x"}},
        {"bot.run(\"" + compound + "\")", {compound}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> values;
        for (const SecretMatch& match : scanner->scan(c.text)) values.push_back(match.value);
        EXPECT_EQ(values, c.values) << c.text;
    }
}

} // namespace
} // namespace mulvo
