#pragma once
#include "platform/Seal.h"

namespace mulvo {
class FileViewer;
class Hotkey;
class LoginItem;
class Opener;
class Paster;
class Scheduler;
class Updates;
} // namespace mulvo

namespace mulvo::settings {

// What the Settings page reads and drives beyond the model. The program
// passes its one instance of each; tests pass fakes. All outlive the page.
struct Services {
    Paster& paster;       // whether synthesised keys reach the display
    Hotkey& hotkey;       // registers a new picker shortcut
    LoginItem& loginItem; // start at login
    Updates& updates;     // the updates row
    FileViewer& files;    // "Show in Files"
    Opener* opener;       // "Help"; null when web pages cannot be opened
    Scheduler& scheduler; // the page's poll
    Seal::Post post;      // brings the door test's answer to the main thread
    bool sealed;          // whether the network seal took at start
    Seal::Target knockTarget = Seal::knockTarget;
};

} // namespace mulvo::settings
