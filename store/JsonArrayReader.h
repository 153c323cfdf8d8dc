#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace mulvo::JsonArrayReader {

// Spare bytes past the text that spare it a padded copy (simdjson's padding).
constexpr std::size_t padding = 64;

// Lexes a JSON array with simdjson and hands each element to `each`, in order,
// as the very value nlohmann would parse it to, so large strings pass through
// nlohmann's lexer never. `readable` is how many bytes may be read from
// text.data(): with simdjson's padding past text.size() the text is not copied.
// False when simdjson cannot read the whole text that way: not an array,
// invalid JSON, a number beyond 64 bits or deep nesting; the caller then
// lets nlohmann decide, having dropped what it got.
bool forEachElement(std::string_view text, std::size_t readable, const std::function<void(nlohmann::json&&)>& each);

} // namespace mulvo::JsonArrayReader
