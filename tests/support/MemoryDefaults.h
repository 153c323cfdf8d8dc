/*
 * Defaults kept in two maps: values holds what is stored, and writes counts each setObject per
 * key, a count that removeObject and clear() leave as it was.
 */
#pragma once
#include <map>
#include <string>

#include "platform/Defaults.h"

namespace mulvo::test {

// Defaults held in memory, counting writes per key.
class MemoryDefaults final : public Defaults {
public:
    std::optional<Value> object(std::string_view key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void setObject(std::string_view key, Value value) override {
        values[std::string(key)] = std::move(value);
        ++writes[std::string(key)];
    }
    void removeObject(std::string_view key) override {
        if (auto it = values.find(key); it != values.end()) values.erase(it);
    }
    void clear() override { values.clear(); }

    // The transparent std::less<> lets find() take a string_view without building a std::string.
    std::map<std::string, Value, std::less<>> values;
    std::map<std::string, int, std::less<>> writes;
};

} // namespace mulvo::test
