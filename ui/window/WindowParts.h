#pragma once
#include "app/ClipParts.h"

namespace mulvo {
class HistoryScanner;
class KeyBook;
class Pasteboard;
class ShellHooks;
class Storage;
} // namespace mulvo

namespace mulvo::window {

// What the main window's views take of the model, since the window makes
// every page and the onboarding: the parts a view of clips works with, and
// what the Today, Leaks and Terminals pages and the onboarding read besides.
// All outlive the window.
struct Parts {
    ClipParts clips;
    KeyBook& keys;
    // The onboarding's last step writes to it as another program would.
    Pasteboard& pasteboard;
    const Storage& storage; // where the shell backups go
    const ShellHooks& shellHooks;
    const HistoryScanner& historyScanner;
    bool demo; // the Leaks page's note on the link service
};

} // namespace mulvo::window
