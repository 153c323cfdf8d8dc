#include <string>

#include <simdjson.h>

#include "engine/Base64Url.h"
#include "engine/Builtins.h"
#include "engine/builtins/Detect.h"

namespace mulvo::Builtins {
namespace {

constinit const LazyPattern jwtPattern{
    R"((?<![A-Za-z0-9_-])eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{16,})"};

// A token counts only when its header is a JSON object that names an algorithm.
bool headerNamesAlgorithm(std::string_view token) {
    const std::optional<std::string> header =
        Base64Url::decode(token.substr(0, token.find('.')), Base64Url::Padding::refused);
    if (!header) return false;
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(*header).get(object) != simdjson::SUCCESS) return false;
    simdjson::dom::element algorithm;
    return object.at_key("alg").get(algorithm) == simdjson::SUCCESS;
}

} // namespace

void jwts(std::string_view text, const Lower& lower, Found& found) {
    const Pattern* pattern = jwtPattern.get();
    if (!pattern || !lower.contains(TextMarker::jwt)) return;
    pattern->forEachMatch(text, [&](const Pattern::Match& match) {
        const std::optional<TextRange>& whole = match.groups[0];
        if (!whole) return true;
        const std::optional<TextRange> range = utf8Range(whole->start, whole->end, text);
        if (range && headerNamesAlgorithm(slice(text, *range))) found.add("JWT", "mulvo.jwt", *range, 1);
        return true;
    });
}

} // namespace mulvo::Builtins
