/*
 * Reads what a PEM-style private-key block says about itself: the first BEGIN marker found names
 * the key type, the base64 body, when it decodes, gives the OpenSSH key type and encryption or the
 * RSA size, and the passphrase state comes from the label, a Proc-Type header or the OpenSSH body.
 */
#include <array>
#include <string_view>

#include "base/Unicode.h"
#include "store/Base64.h"
#include "store/OpenSshKey.h"
#include "store/RsaKeySize.h"
#include "store/TokenInfo.h"

namespace mulvo {

namespace {

struct KeyType {
    std::string_view label;
    std::string_view title;
};

// First match wins: the longer labels come before "PRIVATE KEY".
constexpr std::array<KeyType, 7> keyTypes{{
    {"OPENSSH PRIVATE KEY", "OpenSSH private key"},
    {"RSA PRIVATE KEY", "RSA private key"},
    {"EC PRIVATE KEY", "Elliptic-curve private key"},
    {"ENCRYPTED PRIVATE KEY", "Encrypted private key"},
    {"DSA PRIVATE KEY", "DSA private key"},
    {"PGP PRIVATE KEY BLOCK", "PGP private key"},
    {"PRIVATE KEY", "Private key (PKCS #8)"},
}};

// Tries the labels in table order and returns the first whose BEGIN marker occurs anywhere in the
// text; null when none does.
const KeyType* namedKeyType(std::string_view text) {
    for (const KeyType& type : keyTypes) {
        const std::string marker = "BEGIN " + std::string(type.label);
        if (text.find(marker) != std::string_view::npos) return &type;
    }
    return nullptr;
}

// The base64 body of a block: every line but the marker lines and "Name: value" headers.
std::string base64Body(std::string_view text) {
    std::string body;
    for (std::string_view line : Unicode::nonEmptyLines(text)) {
        line = Unicode::trimBlanks(line);
        // Dashed marker lines and lines with a colon, such as Proc-Type or DEK-Info headers, are
        // skipped, so "Proc-Type: 4,ENCRYPTED" never reaches the decoder.
        if (line.starts_with("-----") || line.find(':') != std::string_view::npos) continue;
        body += line;
    }
    return body;
}

} // namespace

std::optional<TokenInfo> TokenInfo::privateKey(std::string_view text) {
    const KeyType* type = namedKeyType(text);
    if (!type) return std::nullopt;

    TokenInfo info{std::string(type->title), {}, std::nullopt};
    bool encrypted =
        type->label.starts_with("ENCRYPTED") || text.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos;

    // When the body fails to decode, only the title and the Protected fact are reported.
    if (const auto decoded = Base64::decode(base64Body(text))) {
        if (type->label == "OPENSSH PRIVATE KEY") {
            if (auto name = OpenSshKey::keyType(*decoded)) info.facts.emplace_back("Type", std::move(*name));
            // An OpenSSH key names its cipher inside the base64 body, not in a header.
            encrypted = encrypted || OpenSshKey::isEncrypted(*decoded).value_or(false);
        } else if (type->label == "RSA PRIVATE KEY") {
            if (const auto bits = RsaKeySize::bits(*decoded))
                info.facts.emplace_back("Size", std::to_string(*bits) + " bits");
        }
    }
    // Always added last, so every result holds at least this one fact.
    info.facts.emplace_back("Protected", encrypted ? "with a passphrase" : "no passphrase");
    return info;
}

} // namespace mulvo
