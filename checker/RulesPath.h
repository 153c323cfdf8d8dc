#pragma once
#include <string>

namespace mulvo::checker {

// Where rules.json is read from: MULVO_RULES when set and not empty, otherwise
// share/mulvo/rules.json beside the folder that holds the checker's own
// executable, as installed (<prefix>/bin/mulvo-check). Empty when the executable cannot be
// located.
std::string rulesPath();

} // namespace mulvo::checker
