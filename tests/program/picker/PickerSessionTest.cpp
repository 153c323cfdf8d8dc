// The picker as the program runs it: the delegate over the real clipboard,
// workspace, hot key, key tap and paste keys, on a desktop with a window
// manager, pasting into the careful paste target and into an xterm.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "program/AppDelegate.h"
#include "store/ClipLog.h"
#include "support/DesktopSupport.h"
#include "support/PasteTarget.h"
#include "support/ServerWindow.h"
#include "support/ServerHandled.h"
#include "support/TerminalWindow.h"
#include "support/X11Model.h"
#include "support/X11Watcher.h"
#include "ui/kit/KitButton.h"
#include "ui/menubar/AwayNotes.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/PasteGuard.h"
#include "ui/menubar/PickerController.h"
#include "ui/menubar/PickerModel.h"
#include "watch/Preferences.h"
#include "watch/Settings.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

using pasteTarget::pasted;
using pasteTarget::pastes;

constexpr char needle[] = "the needle in the haystack";
// Ends with a newline, so that cat in the xterm writes it out.
constexpr char terminalLine[] = "a line for the terminal\n";

class PickerSessionTest : public testing::Test {
protected:
    void SetUp() override {
        runOutside("setxkbmap", {"us"});
        x11.standard.setBool(Settings::welcomed.key, true);
        delegate = std::make_unique<AppDelegate>(x11.desktop(), x11.places(), x11.environment(), true);
        AppModel& app = delegate->app();
        app.preferences().setCarefulApps({"mulvo-paste-target"});
        app.preferences().setAskToShow(false);
        for (const char* text : {"an ordinary line", needle, "third copy", terminalLine}) {
            Clip clip;
            clip.id = Uuid::random();
            clip.text = text;
            clip.date = std::chrono::time_point_cast<Date::duration>(x11.clock.now());
            app.log().add(clip);
        }
        delegate->launch();
        ASSERT_TRUE(waitUntil([this] { return delegate->launched(); }));
        app.watcher().changed();
        QObject::connect(&app.ui(), &UIState::toastChanged, [this] {
            if (const auto& toast = delegate->app().ui().toast()) toasts.push_back(*toast);
        });
    }
    void TearDown() override {
        runOutside("xdotool", {"keyup", "ctrl", "alt", "shift"});
        runOutside("setxkbmap", {"us"});
    }

    PickerController& picker() { return *delegate->picker(); }
    // The picker is on screen, as the server sees it.
    bool mapped() {
        const QWidget* window = picker().window();
        return window && window->isVisible() && viewable(x, static_cast<xcb_window_t>(window->winId()));
    }
    std::optional<xcb_window_t> active() { return x11.workspace.activeWindow(); }

    // The careful paste target, active, left of where the picker comes.
    std::unique_ptr<Target> openTarget() {
        auto target = std::make_unique<Target>(MULVO_PASTE_TARGET, QStringList{}, x11.home.path() / "target.out");
        EXPECT_TRUE(waitUntil([&] {
            const std::uint32_t window = pasteTarget::windowOf(target->output());
            return window && active() == window;
        }));
        runOutside("xdotool",
                   {"windowmove", "--sync", QString::number(pasteTarget::windowOf(target->output())), "40", "60"});
        return target;
    }
    // The shortcut pressed, as xdotool names its keys on the layout in use;
    // the picker up with the keyboard, over `window`.
    void openPicker(xcb_window_t window, const QString& shortcut = "ctrl+alt+v") {
        runOutside("xdotool", {"key", shortcut});
        ASSERT_TRUE(waitUntil([&] { return mapped() && keysHeld(); }));
        EXPECT_EQ(active(), window);
    }
    bool keysHeld() { return static_cast<KeyPanel*>(picker().window())->hasKeys(); }
    void choose(const char* query) {
        runOutside("xdotool", {"type", "--delay", "20", query});
        ASSERT_TRUE(waitUntil([&] { return picker().model().listed().size() == 1; }))
            << picker().model().listed().size();
        runOutside("xdotool", {"key", "Return"});
    }
    // Another program copies a key, which the watcher hushes; the picker,
    // opened over `window`, chooses it and the password is asked for.
    void askForHushedSecret(xcb_window_t window) {
        delegate->app().preferences().setAskToShow(true);
        copyOutside("export GITHUB_TOKEN=" + secret + "\n");
        ASSERT_TRUE(waitUntil([&] { return delegate->app().watcher().hushedOnClipboard(); }));
        openPicker(window);
        ASSERT_TRUE(picker().model().selectedClip() && picker().model().selectedClip()->isSecret());
        runOutside("xdotool", {"key", "Return"});
        ASSERT_TRUE(waitUntil([&] { return auth.pending() == 1; }));
        EXPECT_TRUE(mapped());
    }

    X11Services x11;
    FakeOwnerAuth& auth = x11.auth;
    XcbConnection x;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::string> toasts;
    const std::string secret = githubStyleToken();
};

TEST_F(PickerSessionTest, PastesTheChosenCopyOnceIntoTheWindowItOpenedOver) {
    const auto target = openTarget();
    const std::uint32_t window = pasteTarget::windowOf(target->output());
    openPicker(window);
    // Placed on the pointer's screen, centred, its middle at 38 % of the height.
    // Qt learns the place from the window manager's notice, which may come
    // after the map: read once it has handled the map.
    ASSERT_TRUE(windowManagerHandled());
    const QRect area = QGuiApplication::screenAt(QCursor::pos())->availableGeometry();
    const QRect frame = picker().window()->geometry();
    EXPECT_EQ(frame.size(), QSize(580, 500));
    EXPECT_EQ(frame.center().x(), area.center().x());
    EXPECT_NEAR(frame.center().y(), area.y() + 0.38 * area.height(), 2);

    choose("needle");
    EXPECT_TRUE(waitUntil([&] { return !mapped(); }));
    ASSERT_TRUE(waitUntil([&] { return pasted(target->output(), needle); })) << target->output();
    EXPECT_TRUE(pasteTarget::roundTrip(*target));
    EXPECT_EQ(pastes(target->output()), 1) << target->output();
    EXPECT_EQ(delegate->pasteGuard()->questions(), 0);
}

// With the keyboard held by the picker's search field, Tab still goes round
// the opened row's buttons, showing its ring, and Space or Return presses the
// one it is on instead of typing or pasting.
TEST_F(PickerSessionTest, TabReachesTheOpenedRowsButtonsAndSpaceOrReturnPressesThem) {
    copyOutside("export GITHUB_TOKEN=" + secret + "\n");
    ASSERT_TRUE(waitUntil([&] { return delegate->app().watcher().hushedOnClipboard(); }));
    const auto target = openTarget();
    const std::uint32_t window = pasteTarget::windowOf(target->output());
    openPicker(window);
    const Clip* hushed = picker().model().selectedClip();
    ASSERT_TRUE(hushed && hushed->isSecret());
    const Uuid id = hushed->id;
    // The button with the keyboard's focus, "" for another widget.
    const auto focused = [&] {
        const auto* button = dynamic_cast<const kit::KitButton*>(picker().window()->focusWidget());
        return button && button->showsFocus() ? button->text() : QString();
    };
    const auto press = [&](const QString& key, const QString& then) {
        runOutside("xdotool", {"key", key});
        return waitUntil([&] { return focused() == then; });
    };
    for (const char* stop : {"Paste", "Without keys", "Once", "Peek", "Pin"}) EXPECT_TRUE(press("Tab", stop)) << stop;
    EXPECT_TRUE(press("Tab", "")) << "round to the field";
    EXPECT_TRUE(press("shift+Tab", "Pin"));
    runOutside("xdotool", {"key", "space"});
    EXPECT_TRUE(waitUntil([&] { return delegate->app().log().find(id) && delegate->app().log().find(id)->pinned; }));
    EXPECT_EQ(picker().model().query(), "");
    // The remade row keeps the keyboard on the button it pressed.
    EXPECT_TRUE(waitUntil([&] { return focused() == "Unpin"; }));

    ASSERT_TRUE(press("shift+Tab", "Peek"));
    runOutside("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return delegate->app().ui().revealed().contains(id); }));
    EXPECT_TRUE(mapped()) << "Return pressed Peek, and pasted nothing";
    EXPECT_TRUE(waitUntil([&] { return focused() == "Unpin"; })) << "where Peek stood";
    runOutside("xdotool", {"type", "x"});
    EXPECT_TRUE(waitUntil([&] { return picker().model().query() == "x"; }));
}

TEST_F(PickerSessionTest, ATerminalGetsItsOwnPasteKeys) {
    // A stand-in for a terminal that pastes the clipboard on Ctrl+Shift+V.
    TerminalWindow terminal(
        x11.home.path() / "typed",
        {"-class", "kitty", "-xrm", "*VT100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)"});
    ASSERT_TRUE(terminal.ok());
    ASSERT_TRUE(waitUntil([&] { return terminal.active(); }));
    openPicker(terminal.window());
    choose("terminal");
    EXPECT_TRUE(waitUntil([&] { return terminal.typed() == terminalLine; })) << terminal.typed();
}

TEST_F(PickerSessionTest, XTermGetsNoKeysAndTheCopyWaitsOnTheClipboard) {
    // XTerm as it comes: Ctrl+Shift+V would reach the shell as ^V.
    TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    ASSERT_TRUE(waitUntil([&] { return terminal.active(); }));
    openPicker(terminal.window());
    choose("terminal");
    // The main window is hidden: the desktop's notification service says it.
    EXPECT_TRUE(waitUntil([&] { return !x11.notifier.shown.empty(); }));
    EXPECT_EQ(x11.notifier.shown, std::vector<std::string>{PickerController::terminalToast});
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(pasteOutside("UTF8_STRING"), terminalLine);
    // Any key sent would come out before this line.
    runOutside("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return terminal.typed() == "\n"; })) << terminal.typed();
}

TEST_F(PickerSessionTest, TheShortcutOrAClickElsewhereClosesIt) {
    const auto target = openTarget();
    const std::uint32_t window = pasteTarget::windowOf(target->output());
    openPicker(window);
    runOutside("xdotool", {"key", "ctrl+alt+v"});
    EXPECT_TRUE(waitUntil([&] { return !mapped(); }));

    openPicker(window);
    runOutside("xdotool", {"mousemove", "--window", QString::number(window), "--sync", "20", "20", "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return !mapped(); }));
    EXPECT_TRUE(pasteTarget::roundTrip(*target));
    EXPECT_EQ(target->output().find("paste"), std::string::npos);
}

TEST_F(PickerSessionTest, OnDvorakTheShortcutsOwnKeyClosesItAndTheKeyOfVDoesNot) {
    const auto target = openTarget();
    const std::uint32_t window = pasteTarget::windowOf(target->output());
    // Dvorak's K sits on the key the shortcut was grabbed on; its V where
    // the US layout has the full stop.
    runOutside("setxkbmap", {"us", "dvorak"});
    openPicker(window, "ctrl+alt+k");
    runOutside("xdotool", {"key", "ctrl+alt+v"});
    ASSERT_TRUE(handledServerEvents());
    EXPECT_TRUE(mapped());
    runOutside("xdotool", {"key", "ctrl+alt+k"});
    EXPECT_TRUE(waitUntil([&] { return !mapped(); }));
}

TEST_F(PickerSessionTest, GoingToAnotherWindowByTheKeyboardClosesIt) {
    TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    const auto target = openTarget();
    openPicker(pasteTarget::windowOf(target->output()));
    // The window manager's switch, which no press outside the picker tells.
    terminal.activate();
    EXPECT_TRUE(waitUntil([&] { return !mapped(); }));
}

TEST_F(PickerSessionTest, AHushedSecretPassedByThePasswordGoesPastTheGuard) {
    const auto target = openTarget();
    askForHushedSecret(pasteTarget::windowOf(target->output()));
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    ASSERT_TRUE(waitUntil([&] { return pasted(target->output(), "export GITHUB_TOKEN=" + secret); }))
        << target->output();
    EXPECT_FALSE(mapped());
    EXPECT_TRUE(pasteTarget::roundTrip(*target));
    EXPECT_EQ(pastes(target->output()), 1);
    // Still hushed, so the guard holds every Ctrl+V but the picker's own.
    EXPECT_TRUE(delegate->app().watcher().hushedOnClipboard());
    EXPECT_EQ(delegate->pasteGuard()->questions(), 0);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(x11.notifier.shown.empty());
}

TEST_F(PickerSessionTest, AHushedSecretIsPastedNowhereWhenTheFocusMovedDuringThePassword) {
    TerminalWindow terminal(x11.home.path() / "typed");
    ASSERT_TRUE(terminal.ok());
    const auto target = openTarget();
    askForHushedSecret(pasteTarget::windowOf(target->output()));
    terminal.activate();
    ASSERT_TRUE(waitUntil([&] { return terminal.active(); }));
    EXPECT_TRUE(mapped());
    auth.answer(OwnerAuthAnswer::Outcome::passed);
    // Said by the desktop, or on the note under the corner card while the card is up.
    const auto said = [&] {
        const AwayNotes* notes = delegate->notes();
        if (notes && notes->view() && notes->view()->text() == "Copied") return std::vector<std::string>{"Copied"};
        return x11.notifier.shown;
    };
    EXPECT_TRUE(waitUntil([&] { return !said().empty(); }));
    EXPECT_EQ(said(), std::vector<std::string>{"Copied"});
    EXPECT_FALSE(mapped());
    // Any paste keys went in on the way to the toast; whatever the program
    // did on the picker's closing is done once it has handled the server's events.
    ASSERT_TRUE(handledServerEvents());
    // Anything pasted into the terminal would come out before this line.
    runOutside("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return terminal.typed() == "\n"; })) << terminal.typed();
    EXPECT_EQ(target->output().find("paste"), std::string::npos);
}

} // namespace
} // namespace mulvo::test
