#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mulvo {

// The user's keyring: small secrets filed under a service and an account.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The secret of the item filed under service and account; absent when there
    // is none or the keyring cannot be reached, is locked or refuses access.
    virtual std::optional<std::string> read(std::string_view service, std::string_view account) = 0;

    // Files a new item. Never replaces an existing item under the same service
    // and account; false when nothing was added.
    virtual bool add(std::string_view service, std::string_view account, std::string_view label,
                     std::string_view secret) = 0;
};

} // namespace mulvo
