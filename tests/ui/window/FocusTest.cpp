// Tab through the main window: the focus goes through the sidebar, then down
// the page in reading order, and every stop shows the kit's focus ring.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>

#include "WindowFixture.h"
#include "app/UIState.h"
#include "store/ClipLog.h"
#include "support/RingPixels.h"
#include "ui/kit/PillButton.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/WelcomeSteps.h"
#include "ui/settings/WelcomeView.h"
#include "ui/window/HistoryPage.h"
#include "ui/window/HistoryResults.h"
#include "ui/window/FindingRow.h"
#include "ui/window/PageView.h"
#include "ui/window/ShellPage.h"
#include "ui/window/Sidebar.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

// A dialog of the window and the button that opens it.
struct Dialog {
    const char* name;
    Page page;
    std::function<kit::PillButton*(QWidget&)> openerOf;
    std::function<window::ModalLayer*(QWidget&)> layerOf;
};

class FocusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* text : {"first copy", "second copy", "a key"}) {
            Clip clip;
            clip.id = Uuid::random();
            clip.text = text;
            clip.date = std::chrono::time_point_cast<Date::duration>(clock.now());
            if (text == std::string("a key")) {
                clip.secretKind = "GitHub token";
                clip.masked = "ghp_\u2022\u2022\u2022\u2022AB";
            }
            app->log().add(clip);
        }
        app->watcher().changed();
        QApplication::setActiveWindow(root.get());
        settle();
    }

    // The widget that draws the focus of `focused`: a field's line edit has
    // its ring drawn by the field around it.
    static QWidget* ringOf(QWidget* focused) {
        return qobject_cast<QLineEdit*>(focused) && focused->parentWidget() ? focused->parentWidget() : focused;
    }

    // The stops of Tab from the start of the window until it comes round again.
    std::vector<QWidget*> tabStops() {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        std::vector<QWidget*> stops;
        for (int press = 0; press < 60; ++press) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from ? from : root.get(), Qt::Key_Tab);
            settle();
            QWidget* now = QApplication::focusWidget();
            if (!now || (!stops.empty() && now == stops.front())) break;
            stops.push_back(now);
        }
        return stops;
    }

    QPoint placeOf(QWidget* widget) const { return widget->mapTo(root.get(), QPoint(0, 0)); }

    // The window's dialogs, each over the page it opens on.
    std::vector<Dialog> dialogs() {
        return {
            {"credits", Page::settings,
             [](QWidget& page) { return dynamic_cast<settings::SettingsPage&>(page).madeWith(); },
             [this](QWidget&) { return root->credits(); }},
            {"forget all", Page::history,
             [](QWidget& page) { return dynamic_cast<window::HistoryPage&>(page).forgetButton(); },
             [](QWidget& page) { return dynamic_cast<window::HistoryPage&>(page).dialog(); }},
        };
    }
    // Goes to the dialog's page and presses its opener with Space, as after
    // Tab; the opener, or null.
    kit::PillButton* openFromKeyboard(const Dialog& dialog) {
        app->ui().setPage(dialog.page);
        settle();
        kit::PillButton* button = dialog.openerOf(*root->pageView()->page());
        if (!button) return nullptr;
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        settle();
        return button;
    }
};

TEST_F(FocusTest, TabGoesThroughTheSidebarThenDownThePageShowingItsRing) {
    // A hook makes a shell's switch, whichever shells are installed here.
    app->shellHooks().install(Shell::zsh);
    for (const Page page : {Page::today, Page::shell, Page::settings})
        for (const Appearance appearance : {Appearance::day, Appearance::night}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(page)) +
                         (appearance == Appearance::night ? ", night" : ", day"));
            app->ui().setAppearance(appearance);
            app->ui().setPage(page);
            settle();
            const Theme theme = appearance == Appearance::night ? Theme::night : Theme::day;
            const std::vector<QWidget*> stops = tabStops();
            ASSERT_GT(stops.size(), 5u);

            // The sidebar's pages first, top to bottom, Today first.
            std::size_t at = 0;
            std::vector<Page> pages;
            for (; at < stops.size(); ++at) {
                const auto* item = dynamic_cast<window::SidebarItem*>(stops[at]);
                if (!item) break;
                pages.push_back(item->page());
            }
            EXPECT_EQ(pages, (std::vector<Page>{Page::today, Page::history, Page::leaks, Page::shell, Page::settings}));
            for (std::size_t i = 1; i < pages.size(); ++i) EXPECT_LT(placeOf(stops[i - 1]).y(), placeOf(stops[i]).y());
            ASSERT_LT(at, stops.size()) << "the page has stops of its own";

            // Then the page, line by line: a stop is never above the one before
            // it, and on the same line it is to its right.
            for (std::size_t i = at + 1; i < stops.size(); ++i) {
                const QPoint before = placeOf(ringOf(stops[i - 1])), now = placeOf(ringOf(stops[i]));
                const int previousBottom = before.y() + ringOf(stops[i - 1])->height();
                const bool sameLine = now.y() < previousBottom && before.y() < now.y() + ringOf(stops[i])->height();
                EXPECT_TRUE(sameLine ? now.x() > before.x() : now.y() >= previousBottom)
                    << stops[i - 1]->metaObject()->className() << " at " << before.x() << "," << before.y() << " then "
                    << stops[i]->metaObject()->className() << " at " << now.x() << "," << now.y();
            }

            // Each stop draws the ring with the focus and not without.
            for (QWidget* stop : stops) {
                SCOPED_TRACE(stop->metaObject()->className());
                EXPECT_TRUE(stop->isVisible());
                stop->setFocus(Qt::TabFocusReason);
                settle();
                const int focused = ringPixels(*ringOf(stop), theme);
                stop->clearFocus();
                settle();
                const int unfocused = ringPixels(*ringOf(stop), theme);
                EXPECT_GT(focused, unfocused + 20) << focused << " against " << unfocused;
            }
        }
}

// The sidebar's entries that show a focus ring.
std::vector<Page> ringedEntries(const window::Sidebar& sidebar) {
    std::vector<Page> ringed;
    for (const window::SidebarItem* item : sidebar.items())
        if (item->showsFocus()) ringed.push_back(item->page());
    return ringed;
}

// A dialog opened from the keyboard and closed with Escape gives the focus
// back to its opener, ring and all, never to the sidebar's first entry.
TEST_F(FocusTest, AfterADialogTheFocusIsBackOnItsOpener) {
    for (const Dialog& dialog : dialogs()) {
        SCOPED_TRACE(dialog.name);
        kit::PillButton* button = openFromKeyboard(dialog);
        ASSERT_NE(button, nullptr);
        QWidget& page = *root->pageView()->page();
        ASSERT_TRUE(dialog.layerOf(page)->isVisible());
        ASSERT_NE(QApplication::focusWidget(), button);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(dialog.layerOf(page)->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), button);
        EXPECT_TRUE(button->showsFocus());
        EXPECT_EQ(ringedEntries(*root->sidebar()), std::vector<Page>{});
    }
}

// While a dialog is open the keyboard stays in it: Tab and Shift+Tab go round
// its own controls, and no key reaches the window behind it, not even one of
// the window's shortcuts.
TEST_F(FocusTest, AnOpenDialogHoldsTheKeyboard) {
    int behind = 0;
    QShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+2")), root.get());
    QObject::connect(&shortcut, &QShortcut::activated, [&behind] { ++behind; });
    for (const Dialog& dialog : dialogs()) {
        SCOPED_TRACE(dialog.name);
        ASSERT_NE(openFromKeyboard(dialog), nullptr);
        const window::ModalLayer* layer = dialog.layerOf(*root->pageView()->page());
        ASSERT_TRUE(layer->isVisible());
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            std::set<QWidget*> visited;
            for (int press = 0; press < 8; ++press) {
                QTest::keyClick(QApplication::focusWidget(), key);
                settle();
                QWidget* focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr);
                ASSERT_TRUE(layer->card()->isAncestorOf(focused))
                    << "press " << press << " went to " << focused->metaObject()->className();
                visited.insert(focused);
            }
            EXPECT_GE(visited.size(), 2u) << "the dialog's controls take turns";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
        settle();
        EXPECT_EQ(behind, 0);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(app->ui().page(), dialog.page);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(layer->isVisible());
    }
    // Closed, the shortcut works again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(behind, 1);
}

// After the Terminals page's removal, asked for and answered from the
// keyboard, the focus is on the removal's button again, ring and all, though
// the button waits while the files are rewritten and scanned again.
TEST_F(FocusTest, AfterARemovalTheFocusIsBackOnItsButton) {
    std::filesystem::create_directories(folder.path() / "home");
    std::ofstream(folder.path() / "home" / ".bash_history")
        << "ls\nexport GITHUB_TOKEN=ghp_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5\n"
           "aws configure set aws_access_key_id AKIAZ7Q4RTXW3LMN5PKD\nmake\n";
    app->ui().setPage(Page::shell);
    settle();
    auto& page = dynamic_cast<window::ShellPage&>(*root->pageView()->page());
    const auto idle = [&page] { return !page.scanning() && !page.removing(); };
    const auto press = [this](QWidget* button, Qt::Key key = Qt::Key_Space) {
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, key);
        settle();
    };
    press(page.lookButton());
    ASSERT_TRUE(QTest::qWaitFor(idle, 20000));
    settle();
    ASSERT_NE(page.results(), nullptr);
    ASSERT_EQ(page.results()->rows().size(), 2u);
    press(page.results()->rows().front()); // one stays
    press(page.results()->removeButton());
    ASSERT_TRUE(page.confirm());
    press(page.confirmButton());
    ASSERT_TRUE(QTest::qWaitFor(idle, 20000));
    settle();
    ASSERT_NE(page.results(), nullptr);
    ASSERT_NE(page.results()->removeButton(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), page.results()->removeButton());
    EXPECT_TRUE(page.results()->removeButton()->showsFocus());
    EXPECT_EQ(ringedEntries(*root->sidebar()), std::vector<Page>{});

    // With nothing left to remove, "Look again" takes it.
    press(page.results()->removeButton());
    press(page.confirmButton());
    ASSERT_TRUE(QTest::qWaitFor(idle, 20000));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), page.lookButton());
    EXPECT_TRUE(page.lookButton()->showsFocus());
    EXPECT_EQ(ringedEntries(*root->sidebar()), std::vector<Page>{});
}

// Return presses the button that shows the focus, as Space does; a focus
// that shows no ring is no answer a stray Return gives.
TEST_F(FocusTest, ReturnPressesTheFocusedButton) {
    app->ui().setPage(Page::today);
    settle();
    window::SidebarItem* history = root->sidebar()->items()[1];
    ASSERT_EQ(history->page(), Page::history);
    history->setFocus(Qt::TabFocusReason);
    QTest::keyClick(history, Qt::Key_Return);
    settle();
    EXPECT_EQ(app->ui().page(), Page::history);

    auto& page = dynamic_cast<window::HistoryPage&>(*root->pageView()->page());
    page.forgetButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.forgetButton(), Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    ASSERT_TRUE(page.dialog()->isVisible());
    kit::PillButton* keep = page.keepButton();
    ASSERT_TRUE(keep->hasFocus());
    QTest::keyClick(keep, Qt::Key_Return);
    settle();
    EXPECT_TRUE(page.dialog()->isVisible()) << "the dialog gave the focus without a ring";
    for (int press = 0; press < 2; ++press) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(keep->showsFocus());
    QTest::keyClick(keep, Qt::Key_Return);
    settle();
    EXPECT_FALSE(page.dialog()->isVisible());
    EXPECT_FALSE(app->log().clips().empty()) << "the focused answer kept them";
}

// The welcome's first step has one button, which the window's activation
// focuses without a ring: Tab shows where the focus is.
TEST_F(FocusTest, TabShowsTheRingOfTheWelcomesOnlyButton) {
    app->ui().setShowWelcome(true);
    settle();
    QApplication::setActiveWindow(nullptr);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QApplication::setActiveWindow(root.get());
    settle();
    kit::PillButton* begin = root->welcome()->content()->primary();
    ASSERT_NE(begin, nullptr);
    ASSERT_EQ(begin->text(), "Let's begin");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root.get(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), begin);
    EXPECT_TRUE(begin->showsFocus());
}

// The focus on the sidebar follows the page chosen with the pointer, so that
// only the page shown looks chosen.
TEST_F(FocusTest, TheSidebarsFocusFollowsThePageShown) {
    app->ui().setPage(Page::today);
    settle();
    window::Sidebar& sidebar = *root->sidebar();
    // Tabbed to, from a window whose focus was cleared.
    sidebar.items().front()->clearFocus();
    sidebar.items().front()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(ringedEntries(sidebar), std::vector<Page>{Page::today});
    window::SidebarItem* settingsEntry = sidebar.items().back();
    click(settingsEntry->mapTo(root.get(), settingsEntry->rect().center()));
    EXPECT_EQ(app->ui().page(), Page::settings);
    EXPECT_EQ(ringedEntries(sidebar), std::vector<Page>{Page::settings});
}

} // namespace
} // namespace mulvo::test
