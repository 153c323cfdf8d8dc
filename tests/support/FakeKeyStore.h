#pragma once
#include <map>
#include <string>
#include <utility>

#include "platform/KeyStore.h"

namespace mulvo::test {

// A keyring in memory that can be locked; add never replaces an item.
class FakeKeyStore final : public KeyStore {
public:
    bool locked = false;
    bool refusesAdd = false;
    int reads = 0;
    int adds = 0;
    std::map<std::pair<std::string, std::string>, std::string> items;
    std::string lastLabel;

    std::optional<std::string> read(std::string_view service, std::string_view account) override {
        ++reads;
        if (locked) return std::nullopt;
        const auto found = items.find({std::string(service), std::string(account)});
        if (found == items.end()) return std::nullopt;
        return found->second;
    }
    bool add(std::string_view service, std::string_view account, std::string_view label,
             std::string_view secret) override {
        ++adds;
        lastLabel = std::string(label);
        if (locked || refusesAdd) return false;
        return items.emplace(std::pair{std::string(service), std::string(account)}, std::string(secret)).second;
    }
};

} // namespace mulvo::test
