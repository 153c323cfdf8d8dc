#pragma once
#include <string>

#include "engine/SecretScanner.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "store/ClipLog.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {

// A GitHub-style token built at run time.
inline std::string githubStyleToken() {
    std::string token = "gh";
    token += "p_";
    for (int i = 0; i < 36; ++i) token += "Q7wE3rT9yU2iO5pA1sD4"[i % 20];
    return token;
}

// The real watcher, clipboard and workspace on the test's X server, with the
// built-in detectors, over a temporary home; not started.
struct X11Watcher {
    TempHome home;
    SealKey key = [] {
        SealKey filled{};
        filled.fill(0x5A);
        return filled;
    }();
    X11Pasteboard board;
    X11Workspace workspace;
    SystemClock clock;
    QtScheduler scheduler;
    MemoryDefaults defaults;
    Preferences preferences{defaults};
    ClipLog log{home.path() / "history.sealed", key};
    const SecretScanner scanner{{}};
    Watcher watcher{{board, workspace, clock, scheduler}, log, preferences, &scanner};
};

} // namespace mulvo::test
