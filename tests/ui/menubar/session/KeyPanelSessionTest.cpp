#include "ui/menubar/KeyPanel.h"

#include <algorithm>
#include <cstdlib>

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/linux/x11/X11PointerWatch.h"
#include "support/DesktopSupport.h"
#include "support/LogCapture.h"
#include "support/ServerHandled.h"
#include "support/ServerWindow.h"
#include "support/TempFolder.h"
#include "support/TerminalWindow.h"

namespace mulvo {
namespace {

using test::runOutside;
using test::waitUntil;

class KeyPanelSessionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(terminal.ok());
        ASSERT_TRUE(waitUntil([&] { return terminal.active() && terminal.focused(); }));
        panel.setContent(field);
        panel.setKeyWidget(field);
        panel.move(900, 100);
    }
    void TearDown() override { runOutside("xdotool", {"keyup", "ctrl", "alt", "shift"}); }

    static void type(const QString& text) { runOutside("xdotool", {"type", "--delay", "20", text}); }
    // The panel's window as the server sees it.
    bool hasAtom(const char* list, const char* atom) {
        return test::hasAtom(x, static_cast<xcb_window_t>(panel.winId()), list, atom);
    }

    test::TempFolder folder;
    test::TerminalWindow terminal{folder.path() / "typed"};
    XcbConnection x;
    X11PointerWatch pointer;
    KeyPanel panel{pointer, "Mulvo test panel", QSize(420, 196)};
    QLineEdit* field = new QLineEdit;
};

TEST_F(KeyPanelSessionTest, FloatsOnEveryWorkspaceAboveTheOthersAsAUtilityWindow) {
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return hasAtom("_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
    // Qt writes the state before the window manager maps the window.
    ASSERT_TRUE(test::windowManagerHandled());
    EXPECT_TRUE(hasAtom("_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY"));
    EXPECT_EQ(x.cardinal(static_cast<xcb_window_t>(panel.winId()), x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL),
              0xFFFFFFFF);
    EXPECT_EQ(runOutside("xdotool", {"search", "--onlyvisible", "--name", "^Mulvo test panel$"}),
              std::to_string(panel.winId()) + "\n");
    // Rounded by the compositor's alpha, else by a mask of the card's shape.
    const bool composited = std::getenv("MULVO_TEST_COMPOSITOR") == std::string("1");
    EXPECT_EQ(panel.composited(), composited);
    EXPECT_EQ(panel.mask().isEmpty(), composited);
    if (!composited) {
        EXPECT_FALSE(panel.mask().contains(QPoint(1, 1)));
    }
}

TEST_F(KeyPanelSessionTest, ShownUnseenItMapsNothingAndTakesNoKeysThenShowsAsEver) {
    const auto window = static_cast<xcb_window_t>(panel.winId());
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), window, XCB_CW_EVENT_MASK, &events);
    const auto mapped = [&] {
        std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
        bool seen = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.get())) {
            seen = seen || (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            std::free(event);
        }
        return seen;
    };
    ASSERT_FALSE(mapped());
    QSignalSpy resigned(&panel, &KeyPanel::resignedKey);

    panel.showUnseen();
    ASSERT_TRUE(test::windowManagerHandled());
    EXPECT_FALSE(mapped());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.hasKeys());
    EXPECT_EQ(resigned.size(), 0);
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());

    panel.present();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeys(); }));
    EXPECT_TRUE(mapped());
    EXPECT_EQ(runOutside("xdotool", {"search", "--onlyvisible", "--name", "^Mulvo test panel$"}),
              std::to_string(panel.winId()) + "\n");
}

TEST_F(KeyPanelSessionTest, TakesTypedKeysWhileTheTerminalStaysActive) {
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeys(); }));
    type("secret");
    ASSERT_TRUE(waitUntil([&] { return field->text() == "secret"; })) << field->text().toStdString();
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());

    QSignalSpy resigned(&panel, &KeyPanel::resignedKey);
    panel.hide();
    EXPECT_EQ(resigned.size(), 1);
    EXPECT_FALSE(panel.hasKeys());
    type("after\n");
    ASSERT_TRUE(waitUntil([&] { return terminal.typed() == "after\n"; })) << terminal.typed();
    EXPECT_EQ(field->text(), "secret");
}

TEST_F(KeyPanelSessionTest, KeysTypedAsSoonAsItIsOnScreenReachIt) {
    const auto onScreen = [&] { return test::viewable(x, static_cast<xcb_window_t>(panel.winId())); };
    for (int showing = 0; showing < 3; ++showing) {
        field->clear();
        panel.present();
        ASSERT_TRUE(waitUntil(onScreen));
        // The program has read what the server told it by now, the window's
        // exposure included, and nothing more.
        ASSERT_TRUE(test::handledServerEvents());
        EXPECT_TRUE(panel.hasKeys()) << "showing " << showing;
        type("x");
        ASSERT_TRUE(test::handledServerEvents());
        EXPECT_EQ(field->text(), "x") << "showing " << showing;
        panel.hide();
        ASSERT_TRUE(waitUntil([&] { return !onScreen(); }));
    }
    type("\n");
    ASSERT_TRUE(waitUntil([&] { return terminal.typed().ends_with("\n"); }));
    EXPECT_EQ(terminal.typed(), "\n");
}

TEST_F(KeyPanelSessionTest, APressOutsideResignsAndOneInsideDoesNot) {
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeys(); }));
    QSignalSpy resigned(&panel, &KeyPanel::resignedKey);
    const std::optional<QPoint> place = test::serverPlace(x, static_cast<xcb_window_t>(panel.winId()));
    ASSERT_TRUE(place);
    const QPoint inside = *place + panel.rect().center();
    runOutside("xdotool",
               {"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1", "click", "4"});
    ASSERT_TRUE(test::handledServerEvents());
    EXPECT_EQ(resigned.size(), 0);
    EXPECT_TRUE(panel.hasKeys());

    runOutside("xdotool", {"mousemove", "60", "320", "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return resigned.size() == 1; }));
    EXPECT_FALSE(panel.hasKeys());
    EXPECT_TRUE(panel.isVisible()); // the surface decides whether to close
    type("typed\n");
    ASSERT_TRUE(waitUntil([&] { return terminal.typed() == "typed\n"; })) << terminal.typed();
}

TEST_F(KeyPanelSessionTest, AKeyboardHeldElsewhereIsWaitedForThenGivenUp) {
    // Another client's active grab, as the hot key's while its keys are down.
    const auto grabElsewhere = [&] {
        const XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
            x.get(),
            xcb_grab_keyboard(x.get(), 0, x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    };
    const auto releaseElsewhere = [&] {
        xcb_ungrab_keyboard(x.get(), XCB_CURRENT_TIME);
        xcb_flush(x.get());
    };

    ASSERT_TRUE(grabElsewhere());
    panel.present();
    EXPECT_FALSE(panel.hasKeys());
    releaseElsewhere();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeys(); }));
    panel.hide();

    test::LogCapture log;
    const auto gaveUp = [&] {
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(), [](const test::LogCapture::Line& line) {
            return line.message.find("couldn't take the keyboard") != std::string::npos;
        });
    };
    ASSERT_TRUE(grabElsewhere());
    panel.present();
    ASSERT_TRUE(waitUntil(gaveUp));
    releaseElsewhere();
    // Past any try that was still due: none comes.
    ASSERT_TRUE(test::waitPast(KeyPanel::retryInterval));
    EXPECT_FALSE(panel.hasKeys());
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(KeyPanelSessionTest, HandsTheKeysOverAndTakesThemBack) {
    panel.present();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeys(); }));
    QSignalSpy resigned(&panel, &KeyPanel::resignedKey);
    panel.releaseKeys();
    type("given\n");
    ASSERT_TRUE(waitUntil([&] { return terminal.typed() == "given\n"; })) << terminal.typed();
    panel.takeKeys();
    ASSERT_TRUE(waitUntil([&] { return panel.hasKeys(); }));
    type("back");
    ASSERT_TRUE(waitUntil([&] { return field->text() == "back"; })) << field->text().toStdString();
    EXPECT_EQ(resigned.size(), 0);
}

} // namespace
} // namespace mulvo
