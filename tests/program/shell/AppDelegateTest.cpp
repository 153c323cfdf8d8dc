/*
 * Tests the program's AppDelegate over the AppModelTest fixture's fakes. They cover the order in
 * which a launch makes things (tray icon and clipboard watch first, then the window, then a picker
 * made ahead of use), when the window shows at start, and how a saved frame is fitted to a screen
 * smaller than the minimum. They also cover what closing does, the page shortcuts, menu palettes,
 * the tray padlock, the corner card, and a picture decoded once for both picker and window. Every
 * delegate is made by begin() or launch(), and settings are written to the fixture's standard
 * store before that launch.
 */
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/AppModelFixture.h"
#include "app/Theme.h"
#include "app/UIState.h"
#include "program/AppDelegate.h"
#include "store/ClipLog.h"
#include "support/DesktopSupport.h"
#include "support/PngBytes.h"
#include "ui/kit/Thumbnails.h"
#include "ui/menubar/FloatingPanel.h"
#include "ui/menubar/HiddenCard.h"
#include "ui/menubar/PickerController.h"
#include "ui/menubar/StatusBar.h"
#include "watch/Settings.h"
#include "watch/Watcher.h"
#include "support/Paths.h"

namespace mulvo::test {
namespace {

class AppDelegateTest : public AppModelTest {
protected:
    // A delegate over the fixture's fakes, its launch begun.
    AppDelegate& begin(bool autostart = true, AppModel::Environment environment = {}) {
        // emplace leaves a TMPDIR the caller already passed untouched; otherwise the program's
        // temporary files go under the fixture's folder.
        environment.emplace("TMPDIR", folder.path().string());
        // The vector owns each delegate, so the reference returned below stays valid until the
        // test ends or the vector is cleared; earlier delegates stay alive when a test launches
        // again.
        delegates.push_back(std::make_unique<AppDelegate>(
            desktop(),
            AppModel::Places{mulvo::test::sourcePath("resources"), folder.path() / "mulvo-check", dataFolder()},
            std::move(environment), autostart));
        // launch() returns before the delegate has finished launching, which lets a test inspect
        // the state in between.
        delegates.back()->launch();
        return *delegates.back();
    }
    // The same, launched to the end.
    AppDelegate& launch(bool autostart = true, AppModel::Environment environment = {}) {
        AppDelegate& delegate = begin(autostart, std::move(environment));
        // EXPECT rather than ASSERT, so a launch that times out still hands back the delegate and
        // the test reports its later failures too.
        EXPECT_TRUE(waitUntil([&] { return delegate.launched(); }));
        return delegate;
    }
    // Without this flag the UI shows the welcome, as the first test's cases check through
    // showWelcome().
    void welcomed() { standard.setBool(Settings::welcomed.key, true); }

    std::vector<std::unique_ptr<AppDelegate>> delegates;
};

TEST_F(AppDelegateTest, ShowsTheWindowUnlessStartedAsALoginItemWithNothingDue) {
    struct Case {
        const char* name;
        bool welcomed;
        bool autostart;
        AppModel::Environment environment;
        bool shown;
    };
    // Only the first case hides the window: welcomed, autostarted, and with neither the demo nor
    // the screenshot variable set.
    const Case cases[] = {
        {"login item", true, true, {}, false},
        {"login item before onboarding", false, true, {}, true},
        {"started by hand", true, false, {}, true},
        {"demo", true, true, {{"MULVO_DEMO", "1"}}, true},
        {"screenshot request", true, true, {{ScreenshotHooks::showVariable, ""}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so one case's welcomed flag does not carry into the next.
        standard.clear();
        if (c.welcomed) welcomed();
        AppDelegate& delegate = launch(c.autostart, c.environment);
        EXPECT_EQ(delegate.window()->isVisible(), c.shown);
        EXPECT_EQ(delegate.app().ui().showWelcome(), !c.welcomed);
        // Destroys this case's delegate before the next launches, so one program at a time owns
        // the fakes.
        delegates.clear();
    }
}

// The tray icon and the clipboard watch are up when launch() returns; the
// window follows on the loop's next turns, and the picker after it, made
// ahead of its first opening. A show asked for meanwhile is kept.
TEST_F(AppDelegateTest, TheTrayIconAndTheWatchComeFirstThenTheWindowAndAReadyPicker) {
    welcomed();
    // begin(), not launch(): the checks below see the state just after launch() returned, before
    // the loop has turned.
    AppDelegate& delegate = begin();
    ASSERT_NE(delegate.statusBar(), nullptr);
    EXPECT_NE(delegate.statusBar()->item(), nullptr);
    EXPECT_EQ(delegate.window(), nullptr);
    EXPECT_EQ(delegate.picker(), nullptr);

    Clip clip;
    clip.secretKind = "GitHub token";
    delegate.app().watcher().preview(clip, 60);
    EXPECT_TRUE(delegate.statusBar()->filled());
    ASSERT_NE(delegate.card()->window(), nullptr) << "a notice shows before the window exists";
    // Asked while window() is still null; the isVisible check after the wait shows the request was
    // kept until the window was made.
    delegate.showWindow(); // a second start asks before the window exists

    ASSERT_TRUE(waitUntil([&] { return delegate.picker() && delegate.picker()->window(); }));
    EXPECT_TRUE(delegate.launched());
    ASSERT_NE(delegate.window(), nullptr);
    EXPECT_TRUE(delegate.window()->isVisible()) << "shown once made, though started as a login item";
    EXPECT_FALSE(delegate.picker()->isOpen());
    // A nonzero native id while the picker is closed means its platform window was created ahead
    // of the first open.
    EXPECT_NE(delegate.picker()->window()->internalWinId(), 0u) << "the native window is made ahead";
}

// The offscreen screen, 800 x 800, is smaller than the window's minimum, as a
// laptop's is at twice the scale: the minimum gives way to it.
TEST_F(AppDelegateTest, RestoresASavedFrameWithinTheScreenAndCentresOneBelowTheMinimum) {
    welcomed();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(available.width(), AppDelegate::minimumSize.width());
    // The minimum shrinks to the available area, so a screen narrower than minimumSize still fits
    // the whole window.
    const QSize least = AppDelegate::minimumSize.boundedTo(available.size());
    const QRect centred = [&] {
        QRect frame(QPoint(), AppDelegate::windowSize.boundedTo(available.size()));
        frame.moveCenter(available.center());
        return frame;
    }();
    const struct {
        const char* name;
        std::vector<int> saved;
        QRect frame;
    } cases[] = {
        {"below the minimum: centred", {40, 50, 600, 500}, centred},
        {"fits: kept", {0, 50, available.width(), 700}, {0, 50, available.width(), 700}},
        {"larger than the screen: shrunk into it", {40, 50, 1300, 900}, available},
        {"partly off the screen: moved in",
         {300, 400, available.width(), 700},
         {0, available.bottom() + 1 - 700, available.width(), 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standard.setObject(AppDelegate::frameKey,
                           Defaults::Value::array({c.saved[0], c.saved[1], c.saved[2], c.saved[3]}));
        // A new delegate per case; the frame is read from the store at that launch.
        const QMainWindow& window = *launch().window();
        EXPECT_EQ(window.geometry(), c.frame);
        EXPECT_EQ(window.minimumSize(), least);
    }
    standard.removeObject(AppDelegate::frameKey);
    // With no saved frame the window takes its default size, bounded to the screen.
    EXPECT_EQ(launch().window()->size(), AppDelegate::windowSize.boundedTo(available.size()));
}

TEST_F(AppDelegateTest, ClosingHidesTheWindowMasksEverySecretAndKeepsTheFrame) {
    welcomed();
    AppDelegate& delegate = launch(false);
    QMainWindow* window = delegate.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    delegate.app().ui().reveal(Uuid::random());
    ASSERT_FALSE(delegate.app().ui().revealed().empty());

    // Closing only hides: the same window object stays the delegate's, the revealed secrets are
    // emptied, and the frame is saved as [x, y, width, height].
    window->close();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(delegate.window(), window);
    EXPECT_TRUE(delegate.app().ui().revealed().empty());
    const std::optional<Defaults::Value> saved = standard.object(AppDelegate::frameKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)[2], window->width());
    EXPECT_EQ((*saved)[3], window->height());

    // What is said now goes to the desktop, not to the hidden window.
    UIState& ui = delegate.app().ui();
    // While the window is hidden, a message goes to the desktop's notifier instead of becoming a
    // toast.
    ui.say("Copied");
    EXPECT_EQ(ui.toast(), std::nullopt);
    EXPECT_EQ(notifier.shown, std::vector<std::string>{"Copied"});

    delegate.showWindow();
    EXPECT_TRUE(window->isVisible());
    ui.say("Copied without the keys");
    EXPECT_EQ(ui.toast(), "Copied without the keys");
    EXPECT_EQ(notifier.shown.size(), 1u);
    // A minimized window counts as out of sight too, so this message goes to the notifier, making
    // two.
    window->showMinimized();
    ui.say("Copied");
    EXPECT_EQ(notifier.shown.size(), 2u);
}

TEST_F(AppDelegateTest, GoShortcutsShowTheWindowOnTheirPage) {
    welcomed();
    AppDelegate& delegate = launch(false);
    QMainWindow* window = delegate.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Ctrl+3 and Ctrl+Comma switch pages within the shown window; Ctrl+H hides it, and goTo()
    // shows it again on the asked page.
    QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(delegate.app().ui().page(), Page::leaks);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(delegate.app().ui().page(), Page::settings);

    QTest::keyClick(window, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(window->isHidden());
    delegate.goTo(Page::history);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate.app().ui().page(), Page::history);

    // "Check for Updates…" opens Settings, where the driver's state shows.
    window->hide();
    QAction* check = nullptr;
    // The item is found by its exact text in the menu bar's first menu, where the ellipsis is the
    // single character U+2026, not three dots.
    for (QAction* item : window->menuBar()->actions().front()->menu()->actions())
        if (item->text() == QString::fromUtf8("Check for Updates\u2026")) check = item;
    ASSERT_NE(check, nullptr);
    check->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate.app().ui().page(), Page::settings);
}

// A first start on a dark desktop: the menu bar and every menu, Qt's own
// too (the bar's overflow, a field's context menu), are drawn in the night
// palette from their first paint, and follow a switch.
TEST_F(AppDelegateTest, EveryMenuFollowsThePaletteFromTheFirstPaint) {
    // Dark is set before launch, so the first palette the menus get must already be the night one.
    colorScheme.set(Brightness::dark);
    AppDelegate& delegate = launch(false);
    QMainWindow* window = delegate.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto check = [&](const Theme& theme) {
        SCOPED_TRACE(theme.dark ? "night" : "day");
        EXPECT_EQ(window->menuBar()->palette().color(QPalette::Window), theme.bg());
        QList<QMenu*> menus = window->findChildren<QMenu*>();
        // A line edit's standard context menu is Qt's own, built on demand; the caller owns it,
        // hence the unique_ptr.
        QLineEdit field(window);
        const std::unique_ptr<QMenu> fieldMenu(field.createStandardContextMenu());
        menus.push_back(fieldMenu.get());
        for (QMenu* menu : menus) {
            SCOPED_TRACE(menu->title().toStdString());
            // Polishing applies the style and palette a menu would get before its first paint,
            // without showing it.
            menu->ensurePolished(); // as before its first paint
            EXPECT_EQ(menu->palette().color(QPalette::Window), theme.bg());
            EXPECT_EQ(menu->palette().color(QPalette::WindowText), theme.ink());
        }
    };
    check(Theme::night);
    // A switch while running must repaint the same menus in the day palette.
    colorScheme.set(Brightness::light);
    check(Theme::day);
}

TEST_F(AppDelegateTest, TheTrayPadlockFillsWhileANoticeIsUp) {
    welcomed();
    AppDelegate& delegate = launch();
    StatusBar& bar = *delegate.statusBar();
    ASSERT_NE(bar.item(), nullptr);
    EXPECT_EQ(bar.item()->toolTip(), "Mulvo");
    // The middle of the block under the sign's bar, on the 64-unit grid.
    const auto signCentre = [&] {
        constexpr int pixels = 48;
        // Samples the alpha of one pixel of a 48-pixel rendering: (32 * 48 / 64, 47 * 48 / 64) =
        // (24, 35).
        return qAlpha(bar.item()->icon().pixmap(pixels).toImage().pixel(32 * pixels / 64, 47 * pixels / 64));
    };
    EXPECT_FALSE(bar.filled());
    EXPECT_EQ(signCentre(), 255); // the outline's sign is drawn

    Clip clip;
    clip.text = "token";
    clip.secretKind = "GitHub token";
    delegate.app().watcher().preview(clip, 60);
    EXPECT_TRUE(bar.filled());
    // While a notice is up the padlock is solid and the sign is cut out, so the same pixel turns
    // transparent.
    EXPECT_EQ(signCentre(), 0); // cut out of the solid body

    // Ending the notice takes the icon back to its outline.
    delegate.app().watcher().clearNow();
    EXPECT_FALSE(bar.filled());
    EXPECT_EQ(signCentre(), 255);
}

TEST_F(AppDelegateTest, EachNoticeShowsTheCornerCard) {
    welcomed();
    AppDelegate& delegate = launch();
    ASSERT_NE(delegate.card(), nullptr);
    // The card's window is made only when the first notice arrives.
    EXPECT_EQ(delegate.card()->window(), nullptr);
    Clip clip;
    clip.secretKind = "GitHub token";
    delegate.app().watcher().preview(clip, 60);
    ASSERT_NE(delegate.card()->window(), nullptr);
    EXPECT_TRUE(delegate.card()->window()->isVisible());
    EXPECT_EQ(delegate.card()->window()->windowTitle(), HiddenCard::title);
}

TEST_F(AppDelegateTest, APictureThePickerDecodedIsNotDecodedAgainForTheWindow) {
    welcomed();
    AppDelegate& delegate = launch(); // the window stays hidden
    ASSERT_NE(delegate.thumbnails(), nullptr);
    Clip clip;
    clip.kind = ClipKind::image;
    clip.image = SharedBytes(pngBytes({640, 360}));
    clip.date = std::chrono::time_point_cast<Date::duration>(clock.now());
    ASSERT_TRUE(delegate.app().log().add(clip));
    delegate.app().watcher().changed();

    QSignalSpy arrived(delegate.thumbnails(), &kit::Thumbnails::arrived);
    // The picker's open starts one decode, whose arrival the spy records.
    delegate.picker()->open(); // the preview, the larger of the two pictures
    ASSERT_TRUE(arrived.wait());
    delegate.picker()->close();

    delegate.goTo(Page::history);
    QMainWindow* window = delegate.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QImage shown = window->grab().toImage();
    // Delivers any arrival queued while the window painted, so a second decode for the history row
    // would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(arrived.count(), 1);
    int drawn = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) drawn += shown.pixel(x, y) == QColor(0x8E6FC8).rgb();
    EXPECT_GT(drawn, 0); // the history's row drew it from the picker's decode
}

} // namespace
} // namespace mulvo::test
