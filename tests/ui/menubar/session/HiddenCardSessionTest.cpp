#include "ui/menubar/HiddenCard.h"

#include <cstring>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

#include "support/FakeColorScheme.h"
#include "support/ServerWindow.h"
#include "support/TerminalWindow.h"
#include "support/X11Model.h"
#include "ui/menubar/FloatingPanel.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

using test::runOutside;
using test::waitUntil;

// The card over an xterm on a desktop of its own, with the real clipboard.
using HiddenCardSessionTest = test::X11ModelTest;

TEST_F(HiddenCardSessionTest, ShowsOverTheTerminalWithoutTakingItsFocusAndWipesOnAClick) {
    test::TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    ASSERT_TRUE(waitUntil([&] { return terminal.active() && terminal.focused(); }));

    test::FakeColorScheme scheme;
    HiddenCard card({model.log(), model.watcher(), model.preferences(), model.ui(), x11.clock, x11.scheduler}, scheme);
    QObject::connect(&model.watcher(), &Watcher::noticePublished, &card, &HiddenCard::show);
    model.watcher().start();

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
    EXPECT_FALSE(model.watcher().hidden());
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());
}

} // namespace
} // namespace mulvo
