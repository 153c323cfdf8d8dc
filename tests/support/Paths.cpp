/*
 * Builds paths below the checkout and the staged install, whose folders come from macros fixed
 * when this file is compiled.
 */
#include "support/Paths.h"

namespace mulvo::test {

// An empty `below` only adds a trailing separator, so the folder itself comes back as "dir/".
std::filesystem::path sourcePath(std::string_view below) { return std::filesystem::path(MULVO_SOURCE_DIR) / below; }

std::filesystem::path stagePath(std::string_view below) { return std::filesystem::path(MULVO_STAGE_DIR) / below; }

} // namespace mulvo::test
