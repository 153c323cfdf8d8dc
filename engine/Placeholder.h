#pragma once
#include <string_view>

namespace mulvo::Placeholder {

// True when the value is a dummy (a listed word, a template, a NAME_IN_CAPS...), not a secret.
bool matches(std::string_view value);

} // namespace mulvo::Placeholder
