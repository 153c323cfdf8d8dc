#pragma once

namespace mulvo {

class ActiveWindowWatch;
class Clock;
class ColorScheme;
class Defaults;
class DesktopEntries;
class FileViewer;
class KeyStore;
class KeyTap;
class LoginItem;
class Notifier;
class Opener;
class OwnerAuth;
class PasteSynthesis;
class Pasteboard;
class PointerWatch;
class Scheduler;
class ShortcutGrab;
class Workspace;

// Every service of the desktop the program runs on, made once: the entry makes
// the real ones, tests make fakes. Each outlives everything it is handed to.
struct Desktop {
    Pasteboard& pasteboard;
    Workspace& workspace;
    Clock& clock;
    Scheduler& scheduler;
    KeyStore& keyStore;
    Defaults& standard; // the settings and the appearance
    Defaults& demo;     // the settings of demo mode
    OwnerAuth& ownerAuth;
    // Shared by the floating panels.
    PointerWatch& pointer;
    ActiveWindowWatch& activeWindows;
    // The paste guard's Ctrl+V.
    KeyTap& keyTap;
    // The picker's global shortcut.
    ShortcutGrab& shortcutGrab;
    PasteSynthesis& pasteSynthesis;
    LoginItem& loginItem;
    FileViewer& fileViewer;
    // The desktop's light or dark preference, which every surface follows.
    ColorScheme& scheme;
    DesktopEntries& entries;
    // Passing messages while the main window is hidden.
    Notifier& notifier;
    // Opens web pages; null when there is none.
    Opener* opener;
};

} // namespace mulvo
