#pragma once
#include <string_view>

namespace mulvo::TextEquivalence {

// True when the two UTF-8 texts are canonically equivalent (equal after NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);

} // namespace mulvo::TextEquivalence
