#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace mulvo {

// The shells that can carry a history hook.
enum class Shell { zsh, bash, fish, nushell, pwsh, xonsh };

namespace Shells {
inline constexpr std::array<Shell, 6> allCases = {Shell::zsh,     Shell::bash, Shell::fish,
                                                  Shell::nushell, Shell::pwsh, Shell::xonsh};

// The stored name, which is also the identity.
std::string_view rawValue(Shell shell);
std::optional<Shell> named(std::string_view rawValue);
// The name shown to the user.
std::string_view title(Shell shell);
// The executable names looked for, in order.
std::vector<std::string_view> binaries(Shell shell);
std::string_view hookExtension(Shell shell);
// What the hook does with a command that holds a secret, in one sentence.
std::string_view hookNote(Shell shell);
} // namespace Shells

} // namespace mulvo
