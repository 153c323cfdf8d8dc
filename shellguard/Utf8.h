#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Scalar by scalar over UTF-8, for the JSON reader and writer.
namespace mulvo::Utf8 {

// Appends the code point in UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void append(std::string& text, std::uint32_t codePoint);
// The scalar at `at`, moving `at` past it; an invalid sequence gives U+FFFD for one byte.
std::uint32_t next(std::string_view text, std::size_t& at);

} // namespace mulvo::Utf8
