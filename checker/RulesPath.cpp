#include "checker/RulesPath.h"

#include <cstdlib>

#include "platform/linux/Resources.h"

namespace mulvo::checker {

std::string rulesPath() {
    if (const char* chosen = std::getenv("MULVO_RULES"); chosen && *chosen) return chosen;
    const std::string folder = Resources::sharedFolder();
    if (folder.empty()) return {};
    // Whether the file exists is left to loading, which fails the same way.
    return folder + "/rules.json";
}

} // namespace mulvo::checker
