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
    const auto examples = nlohmann::json::parse(readFile(MULVO_SOURCE_DIR "/tests/resources/examples.json"));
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

} // namespace
} // namespace mulvo
