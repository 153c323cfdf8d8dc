#pragma once
#include <optional>
#include <string>
#include <string_view>

// Facts of a decoded "openssh-key-v1" private key.
namespace mulvo::OpenSshKey {

// The first key-type name the key holds, searched in a fixed order
// ("ssh-ed25519" first, so a security-key Ed25519 key reports it too).
std::optional<std::string> keyType(std::string_view decoded);

// True when the key's cipher is anything but "none"; absent when the bytes do
// not start with the "openssh-key-v1" header and a readable cipher name.
std::optional<bool> isEncrypted(std::string_view decoded);

} // namespace mulvo::OpenSshKey
