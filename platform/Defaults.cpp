/*
 * Builds the typed reads and writes of Defaults on its virtual primitives, object and setObject.
 * Each read fetches the stored JSON value once and checks its type. It gives absent, or false for
 * boolValue, rather than converting a value of another kind. Each write wraps its argument in a
 * JSON value.
 */
#include "platform/Defaults.h"

#include <cctype>

#include "base/JsonNumber.h"

namespace mulvo {

namespace {
// Skips white space, one sign and any zeros, then judges one character. "  -007" stops at '7' and
// is true, "+000" runs out and is false, "0.5" stops at '.' and is false, and "yes" or "True" is
// true.
bool leadingTruth(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i == text.size()) return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}
} // namespace

std::optional<std::int64_t> Defaults::exactInteger(std::string_view key) const {
    const auto value = object(key);
    if (!value) return std::nullopt;
    return wholeNumber(*value);
}

std::optional<bool> Defaults::exactBoolean(std::string_view key) const {
    const auto value = object(key);
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) {
        const double number = value->get<double>();
        // Compared exactly: 0.5 or 2 matches neither, so it falls through to absent.
        if (number == 0.0) return false;
        if (number == 1.0) return true;
    }
    return std::nullopt;
}

std::optional<std::string> Defaults::string(std::string_view key) const {
    const auto value = object(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::vector<std::string>> Defaults::stringArray(std::string_view key) const {
    const auto value = object(key);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_string()) return std::nullopt;
        strings.push_back(element.get<std::string>());
    }
    return strings;
}

bool Defaults::boolValue(std::string_view key) const {
    const auto value = object(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // Any nonzero number reads as true here, 0.5 included.
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string()) return leadingTruth(value->get_ref<const std::string&>());
    return false;
}

void Defaults::setInteger(std::string_view key, std::int64_t value) { setObject(key, Value(value)); }
void Defaults::setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
void Defaults::setString(std::string_view key, std::string_view value) { setObject(key, Value(std::string(value))); }
void Defaults::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    setObject(key, Value(value));
}

} // namespace mulvo
