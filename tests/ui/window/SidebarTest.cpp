/*
 * Tests the window's sidebar from the fixture's root. Its items must follow the pages list, with
 * only the shown page checked. Clicking the shown page keeps the widget, while another page drops
 * the old one and a later visit builds a new one. The leaks badge counts again only when the
 * watcher reports a change, and is drawn only with a count. The seal line's text and dot colour
 * follow the sealed flag, and the three key caps are replaced when the picker shortcut changes.
 */
#include "ui/window/Sidebar.h"

#include <QPointer>

#include "WindowFixture.h"
#include "store/ClipLog.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/KitRoot.h"
#include "ui/window/PageView.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

using window::SidebarItem;

class SidebarTest : public WindowTest {
protected:
    // Indexing by the Page value relies on items being in the same order as Page's values, which
    // the first test checks against pages.
    SidebarItem& item(Page page) { return *root->sidebar()->items()[static_cast<std::size_t>(page)]; }
    int badge() { return item(Page::leaks).count(); }

    // A hushed copy read by apps, each looking away or not.
    void overheard(std::vector<bool> ignored) {
        // One logged secret clip read by one app per flag; the flag is the reader's ignored state.
        // The badge counts a clip once if any reader did not ignore it: {false,false} adds 1,
        // {true,true,true} adds 0, {false,true} adds 1.
        Clip clip;
        clip.id = Uuid::random();
        // The random id makes each clip's text distinct.
        clip.text = "token " + clip.id.string();
        clip.secretKind = "GitHub token";
        for (std::size_t i = 0; i < ignored.size(); ++i)
            clip.readers.push_back({AppRef{"Reader " + std::to_string(i)}, Date{}, ignored[i]});
        app->log().add(clip);
    }
};

TEST_F(SidebarTest, ListsThePagesInOrderAndShowsTheOneClicked) {
    const std::vector<SidebarItem*>& items = root->sidebar()->items();
    ASSERT_EQ(items.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(items[i]->page(), pages[i].value);
        EXPECT_EQ(items[i]->text().toStdString(), pages[i].title);
        EXPECT_EQ(items[i]->isChecked(), i == 0) << "only the shown page is selected";
    }

    // QPointer turns null when the widget is deleted, which is how a dropped page is detected
    // below; the "local" property marks this particular instance.
    QPointer<QWidget> today = root->pageView()->page();
    today->setProperty("local", 1);
    // Clicking the page already shown must keep the same widget and its property.
    QTest::mouseClick(&item(Page::today), Qt::LeftButton);
    EXPECT_EQ(root->pageView()->page(), today) << "the shown page is kept";
    EXPECT_TRUE(today->property("local").isValid());

    QTest::mouseClick(&item(Page::shell), Qt::LeftButton);
    EXPECT_EQ(app->ui().page(), Page::shell);
    EXPECT_TRUE(item(Page::shell).isChecked());
    EXPECT_FALSE(item(Page::today).isChecked());
    EXPECT_TRUE(today.isNull()) << "the page left is dropped";

    QTest::mouseClick(&item(Page::today), Qt::LeftButton);
    ASSERT_NE(root->pageView()->page(), nullptr);
    // A missing "local" property proves today was rebuilt, not reused.
    EXPECT_FALSE(root->pageView()->page()->property("local").isValid()) << "a new page";
    EXPECT_EQ(root->pageView()->page()->objectName(), "today");
}

TEST_F(SidebarTest, BadgeCountsEachCopyOverheardOnceAndFollowsTheWatcher) {
    EXPECT_EQ(badge(), 0);
    overheard({false, false});
    overheard({true, true, true});
    // Adding clips alone does not recount; the count changes only on watcher().changed().
    EXPECT_EQ(badge(), 0) << "counted again only when the watcher says so";
    app->watcher().changed();
    EXPECT_EQ(badge(), 1);
    overheard({false, true});
    app->watcher().changed();
    EXPECT_EQ(badge(), 2);
    app->log().removeAll(false);
    app->watcher().changed();
    EXPECT_EQ(badge(), 0);
}

TEST_F(SidebarTest, TheBadgeIsDrawnOnlyWithACount) {
    // Scans the middle row from the horizontal centre to the right edge for pixels exactly equal
    // to the accent-soft colour, so the badge is looked for on the item's right half.
    const auto accentPixels = [&] {
        const QImage image = item(Page::leaks).grab().toImage();
        const QRgb soft = app->ui().theme(scheme.current()).accentSoft().rgb();
        int found = 0;
        for (int x = image.width() / 2; x < image.width(); ++x)
            if (image.pixel(x, image.height() / 2) == soft) ++found;
        return found;
    };
    EXPECT_EQ(accentPixels(), 0);
    overheard({true});
    app->watcher().changed();
    EXPECT_GT(accentPixels(), 0);
}

TEST_F(SidebarTest, SealLineInBothStates) {
    for (const bool sealed : {true, false}) {
        // A standalone Sidebar per seal state, set to the day theme so pixel colours can be
        // compared with Theme::day.
        window::Sidebar sidebar(app->ui(), app->log(), app->watcher(), app->preferences(), sealed);
        kit::KitRoot::set(sidebar, Theme::day);
        sidebar.resize(window::Sidebar::width, 700);
        sidebar.show();
        QStringList texts;
        for (const QLabel* label : sidebar.card()->findChildren<QLabel*>()) texts << label->text();
        EXPECT_EQ(texts.contains("No way online, by design"), sealed);
        EXPECT_EQ(texts.contains("Network seal off in this build"), !sealed);
        const QImage card = sidebar.card()->grab().toImage();
        // Children measuring 7 by 7 are taken as the status dot; its centre, (3,3), is mapped into
        // card coordinates because the grab is of the card.
        for (const QWidget* child : sidebar.card()->findChildren<QWidget*>())
            if (child->size() == QSize(7, 7)) {
                const QPoint centre = child->mapTo(sidebar.card(), QPoint(3, 3));
                EXPECT_EQ(card.pixel(centre), (sealed ? Theme::day.good() : Theme::day.danger()).rgb());
            }
    }
}

// Changing the preference alone must update the card, with no explicit refresh.
TEST_F(SidebarTest, AnotherShortcutChangesTheThreeCapsAtOnce) {
    for (const PickerShortcut shortcut : {PickerShortcut::shiftCommandV, PickerShortcut::optionCommandV,
                                          PickerShortcut::controlCommandV, PickerShortcut::controlOptionV}) {
        app->preferences().setShortcut(shortcut);
        const std::vector<kit::KeyCap*>& caps = root->sidebar()->card()->caps();
        ASSERT_EQ(caps.size(), 3u);
        const auto want = PickerShortcuts::caps(shortcut);
        for (std::size_t i = 0; i < caps.size(); ++i) {
            EXPECT_EQ(caps[i]->text().toStdString(), want[i]);
            EXPECT_FALSE(caps[i]->filled());
        }
        const QList<QWidget*> children = root->sidebar()->card()->findChildren<QWidget*>();
        // findChildren also returns hidden widgets, so exactly three caps means the earlier ones
        // are no longer children of the card.
        EXPECT_EQ(std::ranges::count_if(children, [](QWidget* w) { return dynamic_cast<kit::KeyCap*>(w); }), 3)
            << "the old caps are gone";
        for (const QLabel* label : root->sidebar()->card()->findChildren<QLabel*>()) {
            // Each label must be at least its hinted width and end 14 pixels inside the sidebar's
            // right edge.
            EXPECT_GE(label->width(), label->sizeHint().width()) << "whole: " << label->text().toStdString();
            EXPECT_LE(label->mapTo(root->sidebar(), label->rect().bottomRight()).x(), window::Sidebar::width - 14);
        }
    }
}

} // namespace
} // namespace mulvo::test
