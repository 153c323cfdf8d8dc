#pragma once
#include "platform/AppIdentity.h"

namespace mulvo {
class DesktopEntries;
}

// Terminals paste the clipboard on keys of their own: Ctrl+V types a control
// character into them, and some bind no clipboard paste key at all.
namespace mulvo::Terminals {

// The keys that paste the clipboard into an app's windows.
enum class PasteKeys {
    control,      // Ctrl+V, as every other app
    controlShift, // Ctrl+Shift+V, as most terminals
    none,         // a terminal with no clipboard paste key known: send nothing
};

// The paste keys of a known terminal, found by its window class or desktop
// id; none for any other terminal (its desktop entry lists the category
// TerminalEmulator), whose keys could change what the shell does; control
// for an app that is no terminal.
PasteKeys pasteKeys(const AppIdentity& app, DesktopEntries& entries);

} // namespace mulvo::Terminals
