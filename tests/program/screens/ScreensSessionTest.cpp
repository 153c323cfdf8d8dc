// The program's windows and panels on a small screen at twice the scale, as
// run-desktop.sh --screen 1600x1000 --scale 2 makes it: 800 x 500 points, less
// the tray, smaller than the main window's minimum. Each must lie within the
// screen's available area, where the user can reach all of it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QSystemTrayIcon>

#include "program/AppDelegate.h"
#include "store/Clip.h"
#include "support/DesktopSupport.h"
#include "support/X11Model.h"
#include "ui/kit/ScreenFit.h"
#include "ui/menubar/HiddenCard.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/PasteGuard.h"
#include "ui/menubar/PickerController.h"
#include "ui/menubar/PickerView.h"
#include "ui/menubar/StatusBar.h"
#include "watch/Settings.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

class ScreensSessionTest : public testing::Test {
protected:
    void SetUp() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->devicePixelRatio(), 2) << "run under run-desktop.sh --scale 2";
        ASSERT_LT(screen->availableGeometry().height(), AppDelegate::minimumSize.height());
        x11.standard.setBool(Settings::welcomed.key, true);
        // Saved on a large screen at scale 1.
        x11.standard.setObject(AppDelegate::frameKey, Defaults::Value::array({300, 200, 1400, 900}));
        delegate = std::make_unique<AppDelegate>(x11.desktop(), x11.places(), x11.environment(), false);
        delegate->launch();
        ASSERT_TRUE(waitUntil([this] { return delegate->launched() && delegate->picker(); }));
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Shown, and placed where the test can see all of it.
    static bool within(const QWidget* window) {
        return window && window->isVisible() && available().contains(window->frameGeometry());
    }

    X11Services x11;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(ScreensSessionTest, TheMainWindowComesBackWithinTheScreenTitleBarAndAll) {
    QMainWindow* window = delegate->window();
    ASSERT_NE(window, nullptr);
    // Framed and fitted once more: the title bar's height is known then.
    EXPECT_TRUE(waitUntil([&] {
        return window->isActiveWindow() && window->frameGeometry() != window->geometry() && within(window);
    })) << "frame "
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height();
    EXPECT_LE(window->minimumWidth(), available().width());
}

TEST_F(ScreensSessionTest, ThePanelsOpenWithinTheScreen) {
    // The picker: a shorter list, the search field whole on screen.
    PickerController& picker = *delegate->picker();
    picker.open();
    ASSERT_TRUE(waitUntil([&] { return within(picker.window()); }));
    EXPECT_LT(picker.window()->height(), PickerView::cardSize.height());
    const QLineEdit* field = picker.window()->findChild<QLineEdit*>("search");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(available().contains(QRect(field->mapToGlobal(QPoint()), field->size())));
    picker.close();

    // The corner card, for a hushed copy.
    Clip clip;
    clip.secretKind = "GitHub token";
    delegate->app().watcher().preview(clip, 60);
    EXPECT_TRUE(waitUntil([&] { return within(delegate->card()->window()); }));

    // The paste guard's prompt, which would stand above the top at 36 % of so
    // short a screen.
    delegate->pasteGuard()->ask({"GitHub token", std::nullopt, 0, false});
    EXPECT_TRUE(waitUntil([&] { return within(delegate->pasteGuard()->prompt()); }));
    delegate->pasteGuard()->cancel();

    // The tray's panel, clicked open as the user does; the server counts in pixels.
    StatusBar& bar = *delegate->statusBar();
    ASSERT_TRUE(
        waitUntil([&] { return bar.item()->geometry().isValid() && !bar.item()->geometry().topLeft().isNull(); }));
    const QPoint icon = bar.item()->geometry().center() * QGuiApplication::primaryScreen()->devicePixelRatio();
    runOutside("xdotool", {"mousemove", QString::number(icon.x()), QString::number(icon.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return within(bar.panel()); }));
    const QRect panel = bar.panel()->frameGeometry();
    EXPECT_GE(panel.left() - available().left(), kit::ScreenFit::margin);
    EXPECT_GE(available().right() - panel.right(), kit::ScreenFit::margin);
}

} // namespace
} // namespace mulvo::test
