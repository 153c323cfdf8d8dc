#pragma once
#include "app/AppModel.h"
#include "platform/Clock.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"

namespace mulvo::test {

// The model's services on the test's X server: the real clipboard and
// workspace, the system clock and Qt's timers; a key store, settings and a
// password question of the test's own; and a temporary folder for the files.
struct X11AppServices {
    AppModel::Services services() { return {board, workspace, clock, scheduler, keyStore, standard, demoSuite, auth}; }
    // The rules of the source tree; mulvo-check and the data folder in `folder`.
    AppModel::Places places() const {
        return {MULVO_SOURCE_DIR "/resources", folder.path() / "mulvo-check", folder.path() / "Mulvo"};
    }
    AppModel::Environment environment() const { return {{"TMPDIR", folder.path().string()}}; }

    TempFolder folder;
    X11Pasteboard board;
    X11Workspace workspace;
    SystemClock clock;
    QtScheduler scheduler;
    FakeKeyStore keyStore;
    MemoryDefaults standard;
    MemoryDefaults demoSuite;
    FakeOwnerAuth auth;
};

} // namespace mulvo::test
