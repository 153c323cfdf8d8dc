// Tab through the main window: the focus goes through the sidebar, then down
// the page in reading order, and every stop shows the kit's focus ring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "WindowFixture.h"
#include "app/UIState.h"
#include "store/ClipLog.h"
#include "support/RingPixels.h"
#include "ui/kit/PillButton.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/settings/SettingsPage.h"
#include "ui/window/HistoryPage.h"
#include "ui/window/PageView.h"
#include "ui/window/Sidebar.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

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
};

TEST_F(FocusTest, TabGoesThroughTheSidebarThenDownThePageShowingItsRing) {
    for (const Page page : {Page::today, Page::settings})
        for (const Appearance appearance : {Appearance::day, Appearance::night}) {
            SCOPED_TRACE(std::string(page == Page::today ? "Today" : "Settings") +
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
    const struct {
        const char* name;
        Page page;
        std::function<kit::PillButton*(QWidget&)> openerOf;
        std::function<window::ModalLayer*(QWidget&)> layerOf;
    } dialogs[] = {
        {"credits", Page::settings,
         [](QWidget& page) { return dynamic_cast<settings::SettingsPage&>(page).madeWith(); },
         [&](QWidget&) { return root->credits(); }},
        {"forget all", Page::history,
         [](QWidget& page) { return dynamic_cast<window::HistoryPage&>(page).forgetButton(); },
         [](QWidget& page) { return dynamic_cast<window::HistoryPage&>(page).dialog(); }},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        app->ui().setPage(dialog.page);
        settle();
        QWidget& page = *root->pageView()->page();
        kit::PillButton* button = dialog.openerOf(page);
        ASSERT_NE(button, nullptr);
        button->clearFocus();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        settle();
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
