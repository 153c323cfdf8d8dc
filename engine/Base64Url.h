#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mulvo::Base64Url {

// Whether "=" may pad the text to a whole number of four-character groups.
// Without padding the groups are implied, as in JSON Web Tokens.
enum class Padding { refused, optional };

// Decodes the URL-safe alphabet ("-" and "_"; the standard "+" and "/" are
// accepted too). Absent when the text is not base64: a character outside the
// alphabet, "=" anywhere but at the end, or a lone character in the last group.
std::optional<std::string> decode(std::string_view text, Padding padding);

} // namespace mulvo::Base64Url
