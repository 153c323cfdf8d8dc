/*
 * Drives the main window on a live X server. The fixture starts the real clipboard watcher and the
 * staged link helper, feeds the helper's reader events into the watcher, and shows the root view
 * over the model. One test copies a key from outside and waits for the log to mark it secret. It
 * then checks that the today, leaks and history pages show the key's kind and masked form but
 * never the key itself, and that an outside paste records a reader. The other test sends real key
 * presses through the server to check that an open dialog holds focus and returns it to its opener
 * on Escape.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QTest>

#include "store/ClipLog.h"
#include "support/DesktopSupport.h"
#include "support/FakeColorScheme.h"
#include "support/SettingsFakes.h"
#include "support/TextRecorder.h"
#include "support/WindowParts.h"
#include "support/X11Model.h"
#include "support/X11Watcher.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/Thumbnails.h"
#include "ui/kit/Tween.h"
#include "ui/window/HistoryPage.h"
#include "ui/window/LeakCard.h"
#include "ui/window/RootView.h"
#include "ui/window/Sidebar.h"
#include "watch/Helper.h"
#include "watch/LinkEvents.h"
#include "watch/Watcher.h"
#include "support/Paths.h"
#include "support/ServerHandled.h"
#include "ui/kit/PillButton.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/settings/SettingsPage.h"
#include "ui/window/PageView.h"
#include "app/UIState.h"

namespace mulvo::test {
namespace {

using namespace std::chrono_literals;

// The main window over the real watcher on the test's X server, told by the
// staged link service who reads the clipboard; the key store is a fake.
class PagesOnX11 : public X11ModelTest {
protected:
    // The watcher starts before link events are wired to it and before the helper is asked to
    // watch. Whether the helper answers is left for each test to await through helper.watching().
    PagesOnX11() {
        useStagedKitResources();
        model.watcher().start();
        followLinkEvents(helper, model.watcher(), x11.workspace);
        helper.startWatching();
        root.resize(1100, 760);
        root.show();
    }

    // Switches the model's page, ends the fade so the new page is fully laid in, and lets posted
    // events run once before recording the texts the root shows.
    TextRecorder shown(Page page) {
        model.ui().setPage(page);
        kit::finishTweens(root);
        QApplication::processEvents();
        return TextRecorder(root);
    }

    // Runs the staged link service, the program each test's watching depends on.
    Helper helper{mulvo::test::stagePath("libexec/mulvo/studio.orlimont.mulvo.link")};
    FakeColorScheme scheme;
    kit::Thumbnails thumbnails;
    // Runs on the X fixture's scheduler. It is declared before root because members initialise in
    // declaration order and root takes its services.
    SettingsFakes settingsFakes{x11.scheduler};
    // Declared last so that everything it is handed already exists; it is also destroyed first.
    window::RootView root{windowParts(model), scheme, thumbnails, settingsFakes.services(), helper};
};

TEST_F(PagesOnX11, ACopiedKeyIsCountedTodayAndItsReaderOverheard) {
    // Waits up to 60 s for the link service to report that it watches. Without that, the paste
    // below would have no reader to record.
    ASSERT_TRUE(waitUntil([&] { return helper.watching(); }, 60s));
    const std::string secret = githubStyleToken();
    copyOutside("export GITHUB_TOKEN=" + secret);
    // The watcher records the copy asynchronously. The wait also requires the newest clip (front)
    // to be classed as secret before secretKind and masked are dereferenced.
    ASSERT_TRUE(waitUntil([&] { return !model.log().clips().empty() && model.log().clips().front().isSecret(); }, 20s));
    const Clip clip = model.log().clips().front();
    const QString kind = QString::fromStdString(*clip.secretKind);
    const QString masked = QString::fromStdString(*clip.masked);
    const QString key = QString::fromStdString(secret);

    // The today page counts the one secret and shows its kind and masked form. The raw key must
    // appear nowhere in its text.
    TextRecorder today = shown(Page::today);
    EXPECT_TRUE(today.has(QStringLiteral("Mulvo hushed ")));
    EXPECT_TRUE(today.has(QStringLiteral("1 secret")));
    EXPECT_TRUE(today.has(kind));
    EXPECT_TRUE(today.has(masked));
    EXPECT_FALSE(today.has(key));

    // Pasting from outside as UTF8_STRING does two things. It checks that the clipboard still
    // holds the copied text, and it makes an outside process read that text, which should then
    // show up in the clip's readers.
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "export GITHUB_TOKEN=" + secret);
    ASSERT_TRUE(waitUntil([&] { return !model.log().clips().front().readers.empty(); }, 10s));
    TextRecorder leaks = shown(Page::leaks);
    EXPECT_TRUE(leaks.has(QStringLiteral("1 secret was overheard.")));
    EXPECT_TRUE(leaks.has(QStringLiteral("xclip")));
    EXPECT_TRUE(leaks.has(QString::fromLatin1(window::LeakCard::keptIt)));
    EXPECT_TRUE(leaks.has(kind));
    EXPECT_TRUE(leaks.has(masked));
    EXPECT_FALSE(leaks.has(key));
    EXPECT_FALSE(leaks.has(QStringLiteral("Mulvo isn't listening"))) << "the link service follows the log";
    // The badge on the sidebar's leaks item counts the overheard secret. The item is found by
    // page, so the check does not depend on item order.
    const auto& items = root.sidebar()->items();
    const auto leaksItem = std::ranges::find_if(items, [](const auto* item) { return item->page() == Page::leaks; });
    ASSERT_NE(leaksItem, items.end());
    EXPECT_EQ((*leaksItem)->count(), 1);

    TextRecorder history = shown(Page::history);
    EXPECT_TRUE(history.has(kind));
    EXPECT_TRUE(history.has(masked));
    EXPECT_FALSE(history.has(key));
    // The history page is found by object name. The search uses twelve characters from inside the
    // key, starting at index 4, and must match nothing.
    auto* page = dynamic_cast<window::HistoryPage*>(root.findChild<QWidget*>(QStringLiteral("history")));
    ASSERT_NE(page, nullptr);
    page->setSearch(key.mid(4, 12));
    EXPECT_TRUE(page->results().empty()) << "a word of the key finds nothing";
}

// Keys typed through the X server: an open dialog keeps them. Tab and
// Shift+Tab go round its card, and Escape closes it with the focus back on
// its opener.
TEST_F(PagesOnX11, AnOpenDialogKeepsTheKeysTypedOnTheServer) {
    // Key presses from xdotool reach the active window, so the root must be active before any key
    // is typed.
    root.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &root; }, 20s));
    model.ui().setPage(Page::settings);
    kit::finishTweens(root);
    auto* page = dynamic_cast<settings::SettingsPage*>(root.pageView()->page());
    ASSERT_NE(page, nullptr);
    // The button that opens the credits dialog takes keyboard focus so that the space key presses
    // it.
    kit::PillButton* opener = page->madeWith();
    opener->setFocus(Qt::TabFocusReason);
    // Sends one key through the server and returns what handledServerEvents reports. Each use
    // asserts on that result before looking at focus.
    const auto type = [](const char* key) {
        runOutside("xdotool", {"key", key});
        return handledServerEvents();
    };
    ASSERT_TRUE(type("space"));
    ASSERT_TRUE(waitUntil([&] { return root.credits()->isVisible(); }, 20s));
    kit::finishTweens(root);
    // Four backward stops and then ten forward ones, more than the dialog has, so focus wraps.
    // After every key, focus must still lie inside the credits card and the page must stay on
    // settings.
    std::vector<const char*> keys(4, "shift+Tab");
    keys.insert(keys.end(), 10, "Tab"); // more than the sheet has stops
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(type(key));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(root.credits()->card()->isAncestorOf(focused)) << focused->metaObject()->className();
        EXPECT_EQ(model.ui().page(), Page::settings);
    }
    // Escape clears showCredits. Once the closing fade ends, focus must be back on the opener.
    ASSERT_TRUE(type("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !model.ui().showCredits(); }, 20s));
    kit::finishTweens(root);
    EXPECT_EQ(QApplication::focusWidget(), opener);
}

} // namespace
} // namespace mulvo::test
