#pragma once
#include <gtest/gtest.h>

#include "app/AppModel.h"
#include "platform/Desktop.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/x11/X11ActiveWindowWatch.h"
#include "platform/linux/x11/X11KeyTap.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11PointerWatch.h"
#include "platform/linux/x11/X11ShortcutGrab.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/linux/x11/XTestPaster.h"
#include "platform/qt/QtScheduler.h"
#include "support/FakeColorScheme.h"
#include "support/FakeFileViewer.h"
#include "support/FakeKeyStore.h"
#include "support/FakeLoginItem.h"
#include "support/FakeOpener.h"
#include "support/FakeNotifier.h"
#include "support/FakeOwnerAuth.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "support/Paths.h"

namespace mulvo::test {

// The desktop on the test's X server: the real clipboard layer, workspace,
// watches, keys, clock and scheduler, with the keyring, settings, password
// check, login item, file manager, colour scheme and browser in memory, and a
// TempHome for its files.
struct X11Services {
    Desktop desktop() {
        return {board,      workspace, clock,         scheduler, keyStore,     standard, demo,
                auth,       pointer,   activeWindows, keyTap,    shortcutGrab, paster,   loginItem,
                fileViewer, scheme,    entries,       notifier,  &opener};
    }
    // The shipped rules; the checker path and data folder inside the home.
    AppModel::Places places() const {
        return {mulvo::test::sourcePath("resources"), home.path() / "bin" / "mulvo-check",
                home.path() / "data" / "Mulvo"};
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
    X11PointerWatch pointer;
    X11ActiveWindowWatch activeWindows;
    X11KeyTap keyTap;
    X11ShortcutGrab shortcutGrab;
    XTestPaster paster;
    FakeLoginItem loginItem;
    FakeFileViewer fileViewer;
    FakeColorScheme scheme;
    DesktopEntries entries;
    FakeNotifier notifier;
    FakeOpener opener;
};

// The real model and watcher over X11Services.
class X11ModelTest : public testing::Test {
protected:
    X11Services x11;
    AppModel model{x11.desktop(), x11.places(), x11.environment()};
};

} // namespace mulvo::test
