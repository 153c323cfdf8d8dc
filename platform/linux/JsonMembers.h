#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace mulvo::JsonMembers {

// One member of a JSON object, still as text.
struct Member {
    std::string_view key;   // the key's string token, quotes included
    std::string_view value; // the value's text, not yet checked
    std::size_t depth = 0;  // how deeply arrays and objects nest in the value
};

// The members of the JSON object that `text` holds, split without parsing the
// values, in one pass without recursion, so that no nesting can exhaust the
// stack. Each value can then be parsed, or refused, on its own. Absent when the
// text around the values is not one object.
std::optional<std::vector<Member>> split(std::string_view text);

} // namespace mulvo::JsonMembers
