#include <gtest/gtest.h>

#include <filesystem>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "PageFixture.h"
#include "ui/kit/ClipList.h"
#include "ui/kit/PaperField.h"
#include "ui/kit/Segmented.h"
#include "ui/kit/Tween.h"
#include "ui/scaffold/EmptyNote.h"
#include "ui/scaffold/ModalBackdrop.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/window/HistoryPage.h"

namespace mulvo::test {
namespace {

using window::HistoryFilter;
using window::HistoryPage;
using namespace std::chrono_literals;

class HistoryPageTest : public PageTest<HistoryPage> {
protected:
    // `count` plain copies, a minute apart, the newest last.
    void addPlain(int count) {
        for (int i = 0; i < count; ++i) add(plainClip("copy " + std::to_string(added_++)), count - i);
    }
    std::size_t rowsShown() {
        std::size_t rows = 0;
        for (std::size_t g = 0; g < page().groupCount(); ++g) rows += page().groupList(g)->count();
        return rows;
    }
    bool moreShown() { return page().moreButton()->isVisibleTo(&page()); }
    bool dialogShown() {
        kit::finishTweens(root);
        return page().dialog()->isVisible() && page().dialog()->card()->isVisible();
    }

private:
    int added_ = 0;
};

TEST(HistorySearch, WordsAreLowerCasedAndSplitAtSpacesOnly) {
    const std::pair<QString, std::vector<std::string>> cases[] = {
        {"", {}}, {"   ", {}}, {"Git  HUB", {"git", "hub"}}, {"a\tb\nc", {"a\tb\nc"}}, {" ÄRGER ", {"ärger"}},
    };
    for (const auto& [search, expected] : cases)
        EXPECT_EQ(HistoryPage::words(search), expected) << search.toStdString();
}

TEST_F(HistoryPageTest, SearchNeverLooksInsideASecret) {
    add(plainClip("deploy the Kubernetes cluster", "Editor"));
    add(secretClip("ghp_SomethingVerySecret123", "ghp_••••123", "Terminal"));
    add(plainClip("lunch order"));

    const std::pair<QString, std::size_t> cases[] = {
        {"KUBERNETES", 1},    // capitals find lower case
        {"somethingvery", 0}, // only inside the secret
        {"secret", 1},        // every hushed copy
        {"github token", 1},  // its kind
        {"terminal", 2},      // the app it came from
        {"   ", 3},           // spaces only: no words
    };
    for (const auto& [search, expected] : cases) {
        page().setSearch(search);
        EXPECT_EQ(page().results().size(), expected) << search.toStdString();
    }

    app.log().removeAll(false);
    app.watcher().changed();
    page().setSearch("   ");
    TextRecorder shown = texts();
    EXPECT_TRUE(shown.has(QStringLiteral("Nothing matches “   ”.")));
    EXPECT_TRUE(shown.has(
        QStringLiteral("Hushed copies are found by their kind and the app they came from, never by what's in them.")));
}

TEST_F(HistoryPageTest, ShowsAHundredFiftyThenThreeHundredMorePerClick) {
    addPlain(151);
    EXPECT_EQ(rowsShown(), 150u);
    EXPECT_TRUE(moreShown());
    ASSERT_TRUE(click("Show more"));
    EXPECT_EQ(rowsShown(), 151u);
    EXPECT_FALSE(moreShown());

    // The search and the filter keep what "Show more" raised.
    addPlain(349);
    page().setSearch("copy");
    page().setFilter(HistoryFilter::all);
    EXPECT_EQ(page().shown(), 450u);
    EXPECT_EQ(rowsShown(), 450u);
    EXPECT_TRUE(moreShown());
}

TEST_F(HistoryPageTest, ExactlyAHundredFiftyNeedNoMore) {
    addPlain(150);
    EXPECT_EQ(rowsShown(), 150u);
    EXPECT_FALSE(moreShown());
}

TEST_F(HistoryPageTest, TheKickerCountsTheWholeHistory) {
    add(plainClip("one"));
    EXPECT_EQ(page().kicker(), "1 copy, locked in one file on this computer");
    page().setFilter(HistoryFilter::pinned);
    EXPECT_EQ(page().kicker(), "1 copy, locked in one file on this computer") << "not the results";
    TextRecorder shown = texts();
    EXPECT_TRUE(shown.has(QStringLiteral("Nothing here yet.")));
    EXPECT_TRUE(shown.has(QStringLiteral("Copies land here as you make them.")));
}

TEST_F(HistoryPageTest, SameDayCopiesApartMakeTwoGroups) {
    add(plainClip("yesterday morning"), 26 * 60);
    add(plainClip("today"), 60);
    Clip late = plainClip("yesterday again");
    late.id = Uuid::random();
    late.date = now() - 25h; // recorded after today's copy: the clock was set back
    app.log().add(std::move(late));
    app.watcher().changed();

    ASSERT_EQ(page().groupCount(), 3u);
    EXPECT_EQ(page().groupHeading(0), page().groupHeading(2));
    EXPECT_NE(page().groupHeading(0), page().groupHeading(1));
}

TEST_F(HistoryPageTest, ForgetAllAsksFirstAndKeepsThePinned) {
    Clip first = add(plainClip("pinned one"), 3);
    add(plainClip("plain"), 2);
    Clip second = add(plainClip("pinned two"), 1);
    for (const Uuid& id : {first.id, second.id}) app.log().update(id, [](Clip& clip) { clip.pinned = true; });
    app.watcher().changed();
    clock.advance(1s);
    app.log().flush();
    const auto before = std::filesystem::file_size(app.log().url());

    // Each way out of the dialog leaves the history as it was.
    const std::function<void()> closes[] = {
        [&] { ASSERT_TRUE(click("Keep it")); },
        [&] { QTest::keyClick(page().keepButton(), Qt::Key_Escape); },
        [&] {
            auto* backdrop = page().dialog()->backdrop();
            QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(5, 5));
        },
    };
    for (const auto& close : closes) {
        ASSERT_TRUE(click("Forget all…"));
        EXPECT_TRUE(dialogShown());
        close();
        EXPECT_FALSE(page().confirmClear());
        EXPECT_FALSE(dialogShown());
        EXPECT_EQ(app.log().clips().size(), 3u);
    }

    ASSERT_TRUE(click("Forget all…"));
    ASSERT_TRUE(click("Forget them"));
    EXPECT_FALSE(dialogShown());
    ASSERT_EQ(app.log().clips().size(), 2u);
    EXPECT_EQ(app.log().clips()[0].id, second.id);
    EXPECT_EQ(app.log().clips()[1].id, first.id);
    EXPECT_EQ(page().kicker(), "2 copies, locked in one file on this computer");
    EXPECT_EQ(app.ui().toast(), "Forgotten");
    clock.advance(1s);
    app.log().flush();
    EXPECT_LT(std::filesystem::file_size(app.log().url()), before) << "the smaller history was saved";

    app.log().removeAll(false);
    app.watcher().changed();
    EXPECT_EQ(page().kicker(), "0 copies, locked in one file on this computer");
    EXPECT_TRUE(texts().has(QStringLiteral("Nothing here yet.")));
}

TEST_F(HistoryPageTest, TheControlsDriveTheState) {
    add(plainClip("https://example.org"));
    page().searchField()->lineEdit()->setFocus();
    QTest::keyClicks(page().searchField()->lineEdit(), "Zebra");
    EXPECT_EQ(page().search(), "Zebra");
    EXPECT_TRUE(texts().has(QStringLiteral("Nothing matches “Zebra”.")));
    ASSERT_TRUE(click("Pinned"));
    EXPECT_EQ(page().filter(), HistoryFilter::pinned);
}

} // namespace
} // namespace mulvo::test
