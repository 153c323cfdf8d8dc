#pragma once
#include <exception>
#include <string>

namespace mulvo::window {

// What the user reads of a failed file change: a hook or history error's own
// description, a system error's message.
std::string errorText(const std::exception& error);

} // namespace mulvo::window
