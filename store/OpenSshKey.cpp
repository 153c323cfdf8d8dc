/*
 * Reads two facts from the decoded bytes of an OpenSSH private key: which key type it names and
 * whether its cipher is "none".
 */
#include "store/OpenSshKey.h"

#include <array>
#include <cstdint>

namespace mulvo::OpenSshKey {

namespace {
// Fourteen characters plus the trailing NUL, so the length is given explicitly.
constexpr std::string_view magic{"openssh-key-v1\0", 15};
} // namespace

std::optional<std::string> keyType(std::string_view decoded) {
    static constexpr std::array<std::string_view, 6> names{
        "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384", "ecdsa-sha2-nistp521", "sk-ssh-ed25519",
    };
    // Searches the whole byte string, not one field, so a name anywhere in it counts.
    for (std::string_view name : names)
        if (decoded.find(name) != std::string_view::npos) return std::string(name);
    return std::nullopt;
}

std::optional<bool> isEncrypted(std::string_view decoded) {
    if (!decoded.starts_with(magic)) return std::nullopt;
    std::string_view rest = decoded.substr(magic.size());
    if (rest.size() < 4) return std::nullopt;
    std::uint32_t length = 0;
    // Big-endian 32-bit length of the cipher name: 00 00 00 04 followed by "none" gives 4 and
    // false.
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(rest[i]);
    rest.remove_prefix(4);
    if (length > rest.size()) return std::nullopt;
    return rest.substr(0, length) != "none";
}

} // namespace mulvo::OpenSshKey
