/*
 * Converts a KeyPrint to and from the JSON object stored for it in the key book, checking the type
 * of each member on the way in.
 */
#include "store/KeyPrint.h"

#include <nlohmann/json.hpp>

#include "base/EpochSeconds.h"
#include "base/JsonNumber.h"

namespace mulvo {

namespace {

std::optional<Date> dateMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    // Any JSON number is accepted, integer or fractional, and read as seconds since 1970.
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return EpochSeconds::toDate(found->get<double>());
}

std::optional<std::string> stringMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

} // namespace

nlohmann::ordered_json KeyPrint::toJson() const {
    nlohmann::ordered_json object;
    object["fingerprint"] = fingerprint;
    object["kind"] = kind;
    object["masked"] = masked;
    // Stored as a number; dateMember reads it back through EpochSeconds::toDate.
    object["firstSeen"] = secondsSince1970(firstSeen);
    object["lastSeen"] = secondsSince1970(lastSeen);
    object["times"] = times;
    object["changed"] = changed;
    return object;
}

std::optional<KeyPrint> KeyPrint::fromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    auto fingerprint = stringMember(object, "fingerprint");
    auto kind = stringMember(object, "kind");
    auto masked = stringMember(object, "masked");
    const auto firstSeen = dateMember(object, "firstSeen");
    const auto lastSeen = dateMember(object, "lastSeen");
    const auto times = object.find("times");
    const auto changed = object.find("changed");
    if (!fingerprint || !kind || !masked || !firstSeen || !lastSeen) return std::nullopt;
    // "times" must be stored as a JSON integer: 3.0 is rejected even though it is whole.
    if (times == object.end() || !times->is_number_integer()) return std::nullopt;
    // Only a JSON boolean passes; 0 or 1 is rejected.
    if (changed == object.end() || !changed->is_boolean()) return std::nullopt;
    const std::optional<std::int64_t> count = wholeNumber(*times);
    // A count that wholeNumber cannot give as a 64-bit integer rejects the whole record.
    if (!count) return std::nullopt;
    return KeyPrint{std::move(*fingerprint), std::move(*kind), std::move(*masked), *firstSeen, *lastSeen, *count,
                    changed->get<bool>()};
}

} // namespace mulvo
