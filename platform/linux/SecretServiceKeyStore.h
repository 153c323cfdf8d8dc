#pragma once
#include "platform/KeyStore.h"

namespace mulvo {

// The Secret Service of the desktop session (libsecret).
class SecretServiceKeyStore final : public KeyStore {
public:
    std::optional<std::string> read(std::string_view service, std::string_view account) override;
    bool add(std::string_view service, std::string_view account, std::string_view label,
             std::string_view secret) override;
};

} // namespace mulvo
