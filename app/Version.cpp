/*
 * Returns build settings passed in as macros: version text, help page and update feed.
 */
#include "app/Version.h"

namespace mulvo {

std::string versionText() { return std::string(MULVO_VERSION) + " (" + MULVO_BUILD_NUMBER + ")"; }

const char* helpAddress() { return MULVO_HELP_URL; }

const char* updateFeed() { return MULVO_UPDATE_FEED; }

} // namespace mulvo
