#pragma once
#include <string>

namespace mulvo {

// The program's version and build number, set by the build (the project's
// version and MULVO_BUILD_NUMBER), shown as "0.1.0 (1)".
std::string versionText();

// The product's help page, a build setting (MULVO_HELP_URL).
const char* helpAddress();

// The feed the updater looks in, a build setting (MULVO_UPDATE_FEED); empty
// in a build without an updater. Never taken from the environment: whoever
// sets it chooses the code the program installs.
const char* updateFeed();

} // namespace mulvo
