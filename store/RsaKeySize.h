#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace mulvo::RsaKeySize {

// The modulus size in bits of a PKCS #1 RSA private key in DER. Absent when the
// bytes are not such a key: a wrong tag, or a length that is zero where content
// is needed or runs past the bytes that remain.
std::optional<std::size_t> bits(std::string_view der);

} // namespace mulvo::RsaKeySize
