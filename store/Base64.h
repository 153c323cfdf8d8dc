#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mulvo::Base64 {

// Standard base64 with padding, appended to `out`.
void append(std::string& out, std::string_view bytes);
// Strict: standard alphabet, padded, no white space; absent otherwise.
std::optional<std::string> decode(std::string_view text);

} // namespace mulvo::Base64
