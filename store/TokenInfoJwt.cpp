/*
 * Reads a JSON Web Token's header and payload without checking its signature: the text must split
 * into exactly three dot-separated parts, the first two must decode as base64url JSON objects, and
 * selected claims become labelled facts in a fixed order, ending with the signing algorithm.
 */
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/EpochSeconds.h"
#include "engine/Base64Url.h"
#include "store/DateText.h"
#include "store/TokenInfo.h"

namespace mulvo {

namespace {

using Json = nlohmann::json;

std::optional<Json> decodeObject(std::string_view piece) {
    const auto bytes = Base64Url::decode(piece, Base64Url::Padding::optional);
    if (!bytes) return std::nullopt;
    // Parsing without exceptions yields a discarded value on bad JSON, which is_object rejects, so
    // malformed input returns absent instead of throwing.
    Json value = Json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return std::nullopt;
    return value;
}

// Invalid UTF-8 inside strings is replaced instead of throwing during the dump.
std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A JSON value as plain text: strings without quotes, true and false as 1 and 0.
std::string plainText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return dumped(value);
}

std::optional<std::string> claimText(const Json& payload, const char* name) {
    const auto found = payload.find(name);
    if (found == payload.end()) return std::nullopt;
    const Json& value = *found;
    // Scalars become plain text and arrays join their elements, e.g. ["a","b"] gives "a, b";
    // objects and null give no fact.
    if (value.is_string() || value.is_number() || value.is_boolean()) return plainText(value);
    if (!value.is_array()) return std::nullopt;
    std::string joined;
    bool first = true;
    for (const Json& element : value) {
        if (!first) joined += ", ";
        joined += plainText(element);
        first = false;
    }
    return joined;
}

std::optional<Date> claimDate(const Json& payload, const char* name) {
    const auto found = payload.find(name);
    if (found == payload.end()) return std::nullopt;
    double seconds = 0;
    // Numbers are seconds since the epoch; a boolean counts as 0 or 1 second.
    if (found->is_number())
        seconds = found->get<double>();
    else if (found->is_boolean())
        seconds = found->get<bool>() ? 1 : 0;
    else
        return std::nullopt;
    return EpochSeconds::toDate(seconds);
}

} // namespace

std::optional<TokenInfo> TokenInfo::jwt(std::string_view text) {
    if (text.starts_with("Bearer ")) text.remove_prefix(7);

    const auto firstDot = text.find('.');
    if (firstDot == std::string_view::npos) return std::nullopt;
    const auto secondDot = text.find('.', firstDot + 1);
    // A third dot rejects the text, so a five-part token is refused.
    if (secondDot == std::string_view::npos || text.find('.', secondDot + 1) != std::string_view::npos)
        return std::nullopt;

    const auto header = decodeObject(text.substr(0, firstDot));
    // An alg member is required in the header; the signature part is never decoded.
    if (!header || !header->contains("alg")) return std::nullopt;
    const auto payload = decodeObject(text.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!payload) return std::nullopt;

    TokenInfo info{"JWT", {}, std::nullopt};
    const auto addText = [&](const char* label, std::optional<std::string> value) {
        if (value) info.facts.emplace_back(label, std::move(*value));
    };
    addText("Issued by", claimText(*payload, "iss"));
    addText("For", claimText(*payload, "aud"));
    addText("Who", claimText(*payload, "sub"));
    auto scope = claimText(*payload, "scope");
    // scope takes precedence over scp when both are present.
    addText("Can", scope ? std::move(scope) : claimText(*payload, "scp"));
    if (const auto made = claimDate(*payload, "iat")) info.facts.emplace_back("Made", DateText::abbreviated(*made));
    info.expires = claimDate(*payload, "exp");
    if (info.expires) info.facts.emplace_back("Runs out", DateText::abbreviated(*info.expires));
    // at() cannot throw here, since contains("alg") was checked above.
    info.facts.emplace_back("Signed with", plainText(header->at("alg")));
    return info;
}

} // namespace mulvo
