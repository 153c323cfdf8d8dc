#include "ui/menubar/StatusBar.h"

#include <cstdlib>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "platform/linux/x11/X11PointerWatch.h"
#include "store/ClipLog.h"
#include "support/DesktopSupport.h"
#include "support/FakeColorScheme.h"
#include "support/ServerHandled.h"
#include "support/ServerWindow.h"
#include "support/TerminalWindow.h"
#include "support/X11Model.h"
#include "support/X11Watcher.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/Typeface.h"
#include "ui/menubar/HiddenCard.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/MenuPanel.h"
#include "watch/Watcher.h"
#include "support/Paths.h"

namespace mulvo {
namespace {

using test::runOutside;
using test::waitUntil;

void click(QPoint at, const char* button = "1") {
    // No --sync: it waits for a move, and the pointer may be there already.
    runOutside("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", button});
}

// The tray icon and its panel over the real clipboard watch, on a desktop
// whose tray host sits on the edge MULVO_TEST_TRAY_EDGE names.
class StatusBarSessionTest : public test::X11ModelTest {
protected:
    static void SetUpTestSuite() {
        kit::Typeface::registerFonts(QString::fromStdString(mulvo::test::sourcePath("resources/Fonts").string()));
    }
    void SetUp() override {
        model.watcher().start();
        bar.openWindow = [this] { ++windows; };
        bar.openPicker = [this] { ++pickers; };
        bar.install();
        // Embedded: the tray host has moved the icon off the corner of the screen.
        ASSERT_TRUE(waitUntil([&] { return icon().isValid() && icon().topLeft() != QPoint(0, 0); }));
        ASSERT_TRUE(test::handledServerEvents());
    }

    QRect icon() const { return bar.item()->geometry(); }
    // The panel on screen as the server sees it: its frame, else empty.
    QRect shown() {
        const KeyPanel* panel = bar.panel();
        if (!panel || !panel->isVisible()) return {};
        const auto window = static_cast<xcb_window_t>(panel->winId());
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return {};
        const XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
        return at ? QRect(at->dst_x, at->dst_y, panel->width(), panel->height()) : QRect();
    }
    bool open() { return !shown().isEmpty(); }
    QPoint answer(const QString& label) const {
        for (const auto* button : bar.menu()->findChildren<QAbstractButton*>())
            if (button->text() == label || button->text().startsWith(label + " "))
                return button->mapToGlobal(button->rect().center());
        ADD_FAILURE() << "no button " << label.toStdString();
        return {};
    }
    // Keys as the user types them, into whatever holds the keyboard.
    static void key(const char* name) { runOutside("xdotool", {"key", name}); }
    // The stop of the panel that shows the keyboard's focus, else null: the
    // focus the panel's activation gives shows nothing.
    static kit::KitButton* shownStop() {
        auto* stop = dynamic_cast<kit::KitButton*>(QApplication::focusWidget());
        return stop && stop->showsFocus() ? stop : nullptr;
    }
    // The stop that shows the focus after `name`. The first Tab may ring the
    // very button the activation focused, so a new focus widget is no sign.
    kit::KitButton* stopAfter(const char* name) {
        kit::KitButton* was = shownStop();
        key(name);
        EXPECT_TRUE(waitUntil([&] { return shownStop() && shownStop() != was; })) << name;
        return shownStop();
    }
    QString textAfter(const char* name) {
        const kit::KitButton* stop = stopAfter(name);
        return stop ? stop->text() : QString();
    }
    // Another app copies `text`, and the history has it.
    void copied(const std::string& text) {
        test::copyOutside(text);
        ASSERT_TRUE(
            waitUntil([&] { return !model.log().clips().empty() && model.log().clips().front().text == text; }));
    }
    void openWithTheIcon() {
        click(icon().center());
        ASSERT_TRUE(waitUntil([&] { return open() && bar.panel()->hasKeys(); }));
    }

    test::FakeColorScheme scheme;
    X11PointerWatch pointer;
    StatusBar bar{model.clipParts(), scheme, pointer};
    XcbConnection x;
    int windows = 0;
    int pickers = 0;
};

TEST_F(StatusBarSessionTest, TheIconDropsThePanelAndAClickElsewhereClosesIt) {
    click(icon().center());
    ASSERT_TRUE(waitUntil([&] { return open(); }));
    const QRect panel = shown();
    EXPECT_EQ(panel.size(), QSize(320, 380));
    // Centred under the icon, unless that would come closer than the margin to the screen's edge.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.left(),
              std::min(icon().left() + (icon().width() - 320) / 2, screen.right() + 1 - 320 - kit::ScreenFit::margin));
    if (std::getenv("MULVO_TEST_TRAY_EDGE") == std::string("top"))
        EXPECT_EQ(panel.top(), icon().bottom() + 1 + 6);
    else
        EXPECT_EQ(panel.bottom(), icon().top() - 1 - 6);

    // The icon again: closed, and it stays so.
    click(icon().center());
    EXPECT_TRUE(waitUntil([&] { return !open(); }));
    ASSERT_TRUE(test::handledServerEvents());
    EXPECT_FALSE(open());

    // A right click right after opens it too: only the closing press's own
    // activation is let go by. A click inside keeps it.
    click(icon().center(), "3");
    ASSERT_TRUE(waitUntil([&] { return open(); }));
    click(shown().topLeft() + QPoint(160, 200));
    ASSERT_TRUE(test::handledServerEvents());
    EXPECT_TRUE(open());

    // A click on a terminal closes it, and the terminal has it.
    test::TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    // Clicked once the window manager has made the move: xdotool's own wait
    // can end while the terminal still stands where it was, and the click
    // then lands on the desktop the terminal has left.
    runOutside("xdotool", {"windowmove", QString::number(terminal.window()), "40", "400"});
    ASSERT_TRUE(test::windowManagerHandled());
    ASSERT_TRUE(open());
    runOutside("xdotool", {"mousemove", "--window", QString::number(terminal.window()), "30", "30", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return !open(); }));
    EXPECT_TRUE(waitUntil([&] { return terminal.active(); }));
}

TEST_F(StatusBarSessionTest, ThePanelsButtonsCloseItFirstAndWipeNowEmptiesThePadlock) {
    click(icon().center());
    ASSERT_TRUE(waitUntil([&] { return open(); }));
    click(answer("Open Mulvo"));
    EXPECT_TRUE(waitUntil([&] { return !open() && windows == 1; }));

    click(icon().center());
    ASSERT_TRUE(waitUntil([&] { return open(); }));
    click(answer("Find"));
    EXPECT_TRUE(waitUntil([&] { return !open() && pickers == 1; }));

    test::copyOutside("export GITHUB_TOKEN=" + test::githubStyleToken() + "\n");
    ASSERT_TRUE(waitUntil([&] { return bar.filled(); }));
    click(icon().center());
    ASSERT_TRUE(waitUntil([&] { return open(); }));
    click(answer("Wipe now"));
    EXPECT_TRUE(waitUntil([&] { return !bar.filled(); }));
    EXPECT_TRUE(open());
}

TEST_F(StatusBarSessionTest, ThePanelTakesTheKeysWhileTheTerminalKeepsTheFocus) {
    copied("first words");
    copied("second words");
    test::TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    openWithTheIcon();
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());
    // Typed into the panel, not the terminal.
    runOutside("xdotool", {"type", "typed"});

    // Tab goes through the rows and buttons in reading order, each ringed.
    const QString find = bar.menu()->findChild<QAbstractButton*>("find")->text();
    const std::vector<QString> expected = {"second words", "first words", "Open Mulvo", find, "Quit", "second words"};
    std::vector<QString> reached;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        kit::KitButton* stop = stopAfter("Tab");
        ASSERT_NE(stop, nullptr);
        reached.push_back(stop->text());
    }
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(textAfter("shift+Tab"), "Quit");
    EXPECT_EQ(textAfter("shift+Tab"), find);

    // Space presses the one with the focus: the panel closes first and hands the keys back.
    key("space");
    EXPECT_TRUE(waitUntil([&] { return !open() && pickers == 1; }));
    EXPECT_FALSE(bar.panel()->hasKeys());

    // Opened again, it starts from the top; Return copies the row.
    openWithTheIcon();
    EXPECT_EQ(textAfter("Tab"), "second words");
    EXPECT_EQ(textAfter("Tab"), "first words");
    key("Return");
    EXPECT_TRUE(waitUntil([&] { return !open(); }));
    EXPECT_EQ(test::pasteOutside("UTF8_STRING"), "first words");

    // Escape closes it, and the terminal, still in front, has the keys again.
    openWithTheIcon();
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !open(); }));
    EXPECT_FALSE(bar.panel()->hasKeys());
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(terminal.focused());
    runOutside("xdotool", {"type", "after\n"});
    EXPECT_TRUE(waitUntil([&] { return terminal.typed() == "after\n"; })) << terminal.typed();
}

TEST_F(StatusBarSessionTest, APasswordAskedForByARowGetsTheKeysUntilItIsAnswered) {
    ASSERT_TRUE(model.preferences().askToShow());
    test::copyOutside("export GITHUB_TOKEN=" + test::githubStyleToken() + "\n");
    ASSERT_TRUE(waitUntil([&] { return bar.filled(); }));
    test::TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    openWithTheIcon();
    EXPECT_EQ(textAfter("Tab"), "Wipe now");
    auto* row = qobject_cast<MenuRow*>(stopAfter("Tab"));
    ASSERT_NE(row, nullptr);
    key("Return");
    // The password dialog is another program: it gets the keys, and the panel stays.
    ASSERT_TRUE(waitUntil([&] { return x11.auth.pending() == 1 && !bar.panel()->hasKeys(); }));
    runOutside("xdotool", {"type", "asked\n"});
    EXPECT_TRUE(waitUntil([&] { return terminal.typed() == "asked\n"; })) << terminal.typed();
    EXPECT_TRUE(open());

    // Refused, the panel has the keys back and the row the focus, ringed.
    x11.auth.answer(OwnerAuthAnswer::Outcome::refused);
    ASSERT_TRUE(waitUntil([&] { return bar.panel()->hasKeys() && QApplication::focusWidget() == row; }));
    EXPECT_TRUE(row->showsFocus());
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !open() && !bar.panel()->hasKeys(); }));
}

TEST_F(StatusBarSessionTest, ThePanelOpensAboveTheCornerCard) {
    HiddenCard card({model.log(), model.watcher(), model.preferences(), model.ui(), x11.clock, x11.scheduler}, scheme);
    QObject::connect(&model.watcher(), &Watcher::noticePublished, &card, &HiddenCard::show);
    test::copyOutside("export GITHUB_TOKEN=" + test::githubStyleToken() + "\n");
    ASSERT_TRUE(waitUntil([&] { return card.window() && card.window()->showing(); }));
    // Up for as long as the test needs it.
    card.scheduleHide(Seconds(3600));
    click(icon().center());
    ASSERT_TRUE(waitUntil([&] { return open(); }));
    const auto cardPlace = [&] { return test::stackingPlace(x, static_cast<xcb_window_t>(card.window()->winId())); };
    const auto panelPlace = [&] { return test::stackingPlace(x, static_cast<xcb_window_t>(bar.panel()->winId())); };
    // Where the window manager leaves them once it has done all the
    // program asked: on the way, it raises the card over the new panel.
    ASSERT_TRUE(test::handledServerEvents());
    ASSERT_TRUE(test::windowManagerHandled());
    ASSERT_TRUE(cardPlace() && panelPlace());
    EXPECT_LT(*cardPlace(), *panelPlace());
}

} // namespace
} // namespace mulvo
