#pragma once
#include "platform/AppIdentity.h"

namespace mulvo {
class DesktopEntries;
}

// Terminals take a paste on Ctrl+Shift+V; Ctrl+V types a control character
// into them.
namespace mulvo::Terminals {

// Whether the app is a terminal: its desktop entry lists the category
// TerminalEmulator, or its window class is that of a terminal that ships
// without an entry (XTerm, URxvt).
bool isTerminal(const AppIdentity& app, DesktopEntries& entries);

} // namespace mulvo::Terminals
