/*
 * Prefers a system_error's code message over what().
 */
#include "ui/window/ErrorText.h"

#include <system_error>

namespace mulvo::window {

std::string errorText(const std::exception& error) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) return system->code().message();
    return error.what();
}

} // namespace mulvo::window
