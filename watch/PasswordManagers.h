#pragma once
#include <string_view>
#include <vector>

#include "platform/AppIdentity.h"

// Password managers: a text copied from one of them is a password even when
// the scanner finds nothing in it.
namespace mulvo::PasswordManagers {

// One row per app: its macOS bundle id, and its desktop-file id, flatpak id
// and window class on Linux (none when it has no Linux build).
const std::vector<KnownApp>& known();

// True when `id` names a password manager (exact, case-sensitive).
bool contains(std::string_view id);
// True when the running app is a password manager by any of its identifiers.
bool contains(const AppIdentity& app);

} // namespace mulvo::PasswordManagers
