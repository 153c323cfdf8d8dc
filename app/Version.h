#pragma once
#include <string>

namespace mulvo {

// The program's version and build number, set by the build (the project's
// version and MULVO_BUILD_NUMBER), shown as "0.1.0 (1)".
std::string versionText();

// The product's help page, a build setting (MULVO_HELP_URL).
const char* helpAddress();

} // namespace mulvo
