#pragma once
#include <gtest/gtest.h>

#include "app/AppModel.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"

namespace mulvo::test {

// What a model on the test's X server runs over: the real clipboard layer,
// workspace, clock and scheduler, with the keyring, settings and password
// check in memory, and a TempHome for its files.
struct X11Services {
    AppModel::Services services() { return {board, workspace, clock, scheduler, keyStore, standard, demo, auth}; }
    // The shipped rules; the checker path and data folder inside the home.
    AppModel::Places places() const {
        return {MULVO_SOURCE_DIR "/resources", home.path() / "bin" / "mulvo-check", home.path() / "data" / "Mulvo"};
    }
    // The home as HOME, so that nothing the model finds there is the user's.
    AppModel::Environment environment() const {
        return {{"HOME", home.path().string()}, {"TMPDIR", home.path().string()}};
    }

    TempHome home;
    X11Pasteboard board;
    X11Workspace workspace;
    SystemClock clock;
    QtScheduler scheduler;
    FakeKeyStore keyStore;
    MemoryDefaults standard;
    MemoryDefaults demo;
    FakeOwnerAuth auth;
};

// The real model and watcher over X11Services.
class X11ModelTest : public testing::Test {
protected:
    X11Services x11;
    AppModel model{x11.services(), x11.places(), x11.environment()};
};

} // namespace mulvo::test
