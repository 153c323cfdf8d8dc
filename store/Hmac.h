#pragma once
#include <string>
#include <string_view>

namespace mulvo::Hmac {

// HMAC-SHA256 of the message under the key, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view key, std::string_view message);

} // namespace mulvo::Hmac
