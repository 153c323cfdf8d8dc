#include "ui/menubar/HiddenCard.h"

#include <cstring>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

#include "app/AppModel.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "support/FakeColorScheme.h"
#include "support/FakeKeyStore.h"
#include "support/FakeOwnerAuth.h"
#include "support/MemoryDefaults.h"
#include "support/ServerWindow.h"
#include "support/TempFolder.h"
#include "support/TerminalWindow.h"
#include "ui/menubar/FloatingPanel.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

using test::runOutside;
using test::waitUntil;

// The card over an xterm on a desktop of its own, with the real clipboard.
TEST(HiddenCardSessionTest, ShowsOverTheTerminalWithoutTakingItsFocusAndWipesOnAClick) {
    test::TempFolder folder;
    test::TerminalWindow terminal(folder.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    ASSERT_TRUE(waitUntil([&] { return terminal.active() && terminal.focused(); }));

    X11Pasteboard pasteboard;
    X11Workspace workspace;
    SystemClock clock;
    QtScheduler scheduler;
    test::FakeKeyStore keyStore;
    test::MemoryDefaults standard;
    test::MemoryDefaults demo;
    test::FakeOwnerAuth auth;
    test::FakeColorScheme scheme;
    std::filesystem::create_directories(folder.path() / "tmp");
    AppModel app({pasteboard, workspace, clock, scheduler, keyStore, standard, demo, auth},
                 {MULVO_SOURCE_DIR "/resources", folder.path() / "mulvo-check", folder.path() / "data"},
                 {{"TMPDIR", (folder.path() / "tmp").string()}});
    HiddenCard card(app, clock, scheduler, scheme);
    QObject::connect(&app.watcher(), &Watcher::noticePublished, &card, &HiddenCard::show);
    app.watcher().start();

    runOutside("xdotool", {"mousemove", "200", "400"});
    test::copyOutside("ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5");
    ASSERT_TRUE(waitUntil([&] { return card.window() && card.window()->showing(); }));
    const auto window = static_cast<xcb_window_t>(card.window()->winId());
    ASSERT_FALSE(runOutside("xdotool", {"search", "--sync", "--onlyvisible", "--name", HiddenCard::title}).empty());

    // Where the server put it: the top right of the screen under the pointer.
    XcbConnection x;
    const std::optional<QPoint> at = test::serverPlace(x, window);
    ASSERT_TRUE(at);
    const QRect available = QGuiApplication::screenAt(QPoint(200, 400))->availableGeometry();
    EXPECT_EQ(*at, HiddenCard::corner(available));
    EXPECT_EQ(at->x() + 350, available.right() + 1 - 14);
    // The window manager takes the first type it knows.
    const std::string types = x.property(window, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM).value_or("");
    ASSERT_GE(types.size(), sizeof(xcb_atom_t));
    xcb_atom_t first = XCB_ATOM_NONE;
    std::memcpy(&first, types.data(), sizeof first);
    EXPECT_EQ(first, x.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"));
    EXPECT_TRUE(test::hasAtom(x, window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());

    QAbstractButton* wipe = nullptr;
    for (auto* button : card.window()->findChildren<QAbstractButton*>())
        if (button->text() == "Wipe now") wipe = button;
    ASSERT_NE(wipe, nullptr);
    // From where the server has the card: Qt's idea of it may lag.
    const QPoint centre = *at + wipe->mapTo(card.window(), wipe->rect().center());
    runOutside("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return !card.window()->isVisible(); }));
    EXPECT_EQ(test::pasteOutside("UTF8_STRING"), "");
    EXPECT_FALSE(app.watcher().hidden());
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());
}

} // namespace
} // namespace mulvo
