#pragma once

#include <filesystem>
#include <string_view>

namespace mulvo::test {

// The checkout and this build's staged install, with an optional path below
// them. Kept out of the test sources' compile flags so that the compiler cache
// shares their objects between checkouts.
std::filesystem::path sourcePath(std::string_view below = {});
std::filesystem::path stagePath(std::string_view below = {});

} // namespace mulvo::test
