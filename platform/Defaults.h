#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ApplicationID.h"

namespace mulvo {

// A typed key-value store of settings, one per suite. Values are JSON values so
// that their type survives a round trip (an integer stays an integer, a boolean
// a boolean). Reads never fail: a missing or ill-typed value reads as absent.
class Defaults {
public:
    using Value = nlohmann::json;

    virtual ~Defaults() = default;

    // The stored value, or absent.
    virtual std::optional<Value> object(std::string_view key) const = 0;
    // Stores the value and writes the suite out; a failed write is logged.
    virtual void setObject(std::string_view key, Value value) = 0;
    virtual void removeObject(std::string_view key) = 0;
    // Removes every key of the suite.
    virtual void clear() = 0;

    // Typed reads. Each states exactly which stored values it accepts.

    // An integer, or a number with an exact 64-bit integer value (30.0 is 30);
    // booleans, fractions, strings and numbers out of range are absent.
    std::optional<std::int64_t> exactInteger(std::string_view key) const;
    // A boolean, or a number that is exactly 0 or 1; anything else is absent.
    std::optional<bool> exactBoolean(std::string_view key) const;
    // The string as stored; any other type is absent.
    std::optional<std::string> string(std::string_view key) const;
    // An array whose elements are all strings (an empty array included);
    // anything else is absent.
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    // The lenient boolean read: absent is false, a number is true unless zero,
    // a string is true when it starts with Y, y, T, t or a digit 1-9 after
    // white space, a sign and leading zeros; other values are false.
    bool boolValue(std::string_view key) const;

    // Typed writes.
    void setInteger(std::string_view key, std::int64_t value);
    void setBool(std::string_view key, bool value);
    void setString(std::string_view key, std::string_view value);
    void setStringArray(std::string_view key, const std::vector<std::string>& value);
};

// The program's suites. The standard one holds the settings and the appearance;
// demo mode keeps its settings in a suite of its own.
namespace Suite {
inline constexpr std::string_view standard = applicationID;
inline constexpr std::string_view demo = applicationIDWith<".demo">;
} // namespace Suite

} // namespace mulvo
