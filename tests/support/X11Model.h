#pragma once
#include <gtest/gtest.h>

#include <filesystem>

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
// check in memory.
struct X11Services {
    AppModel::Services services() { return {board, workspace, clock, scheduler, keyStore, standard, demo, auth}; }

    X11Pasteboard board;
    X11Workspace workspace;
    SystemClock clock;
    QtScheduler scheduler;
    FakeKeyStore keyStore;
    MemoryDefaults standard;
    MemoryDefaults demo;
    FakeOwnerAuth auth;
};

// The real model and watcher over X11Services and the shipped rules, its data,
// checker path, temporary files and HOME inside a TempHome.
class X11ModelTest : public testing::Test {
protected:
    TempHome home;
    X11Services x11;
    AppModel model{x11.services(),
                   AppModel::Places{MULVO_SOURCE_DIR "/resources", home.path() / "bin" / "mulvo-check",
                                    home.path() / "data" / "Mulvo"},
                   AppModel::Environment{{"HOME", home.path().string()}, {"TMPDIR", home.path().string()}}};
};

} // namespace mulvo::test
