/*
 * Tests the Today page, first through its pure headline function, then on a page driven by the
 * PageTest fixture clock. Greetings change at 12:00 and 18:00, and only the count of secrets takes
 * the accent colour. An empty day names the current shortcut, and plain copies are capped at six
 * with a button leading to the history page. Every secret copied today is listed and earlier ones
 * are not, and a copy from before midnight leaves once the page is refreshed after it.
 */
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "ui/kit/ClipList.h"
#include "ui/window/TodayPage.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"

namespace mulvo::test {
namespace {

using window::TodayPage;
using Pieces = std::vector<TodayPage::Piece>;

class TodayPageTest : public PageTest<TodayPage> {
protected:
    // A hidden list counts as zero rows, whatever it holds.
    std::size_t shown(kit::ClipList* list) { return list->isVisibleTo(&page()) ? list->count() : 0; }
};

// Hours 0–11 greet morning, 12–17 afternoon and 18 onward evening. No copies gives "Nothing copied
// yet." even with a count, and copies without secrets give "No secrets to hush today." Otherwise
// there are three pieces whose middle one is flagged true, singular for 1.
TEST(TodayHeadline, GreetsByTheHourAndCountsTheSecrets) {
    const struct {
        std::int64_t hushed, copies;
        int hour;
        Pieces expected;
    } cases[] = {
        {0, 0, 0, {{"Good morning.\nNothing copied yet."}}},
        {0, 3, 11, {{"Good morning.\nNo secrets to hush today."}}},
        {1, 1, 12, {{"Good afternoon.\nMulvo hushed "}, {"1 secret", true}, {" today."}}},
        {2, 5, 17, {{"Good afternoon.\nMulvo hushed "}, {"2 secrets", true}, {" today."}}},
        {3, 3, 18, {{"Good evening.\nMulvo hushed "}, {"3 secrets", true}, {" today."}}},
        {0, 1, 23, {{"Good evening.\nNo secrets to hush today."}}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(TodayPage::headline(each.hushed, each.copies, each.hour), each.expected)
            << each.hushed << " " << each.copies << " " << each.hour;
}

TEST_F(TodayPageTest, TheHeadlineFollowsTheClockAndOnlyTheCountIsAccented) {
    const struct {
        int hour, minute;
        const char* greeting;
    } hours[] = {{0, 0, "Good morning."},
                 {11, 59, "Good morning."},
                 {12, 0, "Good afternoon."},
                 {17, 59, "Good afternoon."},
                 {18, 0, "Good evening."}};
    for (const auto& each : hours) {
        at(each.hour, each.minute);
        page().refresh();
        EXPECT_TRUE(texts().has(QString::fromLatin1(each.greeting))) << each.hour << ":" << each.minute;
    }
    add(secretClip("ghp_" + std::string(36, 'a')));
    add(secretClip("ghp_" + std::string(36, 'b')));
    const TextRecorder drawn = texts();
    ASSERT_TRUE(drawn.find(QStringLiteral("2 secrets")));
    // Only the count piece takes the accent; the text around it stays ink.
    EXPECT_EQ(drawn.find(QStringLiteral("2 secrets"))->colour, Theme::day.accentText());
    EXPECT_EQ(drawn.find(QStringLiteral("Mulvo hushed"))->colour, Theme::day.ink());
    EXPECT_EQ(drawn.find(QStringLiteral("today."))->colour, Theme::day.ink());
    EXPECT_TRUE(drawn.has(QStringLiteral("Thursday, January 15")));
}

TEST_F(TodayPageTest, AnEmptyDayNamesTheCurrentShortcut) {
    EXPECT_TRUE(texts().has(QStringLiteral("Nothing copied yet.")));
    EXPECT_TRUE(texts().has(QStringLiteral("A quiet page.")));
    // The default shortcut text before any preference is set.
    EXPECT_TRUE(texts().has(QStringLiteral("Press Ctrl+Alt+V in any app")));
    app.preferences().setShortcut(PickerShortcut::shiftCommandV);
    const QString keys = QString::fromStdString(PickerShortcuts::text(PickerShortcut::shiftCommandV));
    EXPECT_TRUE(texts().has(QStringLiteral("Press ") + keys + QStringLiteral(" in any app")));
    EXPECT_EQ(shown(page().hushedList()) + shown(page().othersList()), 0u);
}

TEST_F(TodayPageTest, PlainCopiesGoUnderEverythingElseSixAtMost) {
    // Six copies placed 60 down to 55 apart in the second argument, so copy 0 is the oldest.
    for (int i = 0; i < 6; ++i) add(plainClip("copy " + std::to_string(i)), 60 - i);
    EXPECT_TRUE(texts().has(QStringLiteral("No secrets to hush today.")));
    EXPECT_FALSE(texts().has(QStringLiteral("A quiet page.")));
    EXPECT_EQ(shown(page().hushedList()), 0u);
    EXPECT_EQ(shown(page().othersList()), 6u);
    EXPECT_FALSE(page().allButton()->isVisibleTo(&page()));

    // A seventh copy keeps the list at six: the newest goes on top and the oldest falls off.
    const Clip newest = add(plainClip("copy 6"));
    EXPECT_EQ(shown(page().othersList()), 6u);
    EXPECT_EQ(page().othersList()->record(0).bare.id, newest.id);
    EXPECT_TRUE(texts().has(QStringLiteral("copy 6")));
    EXPECT_FALSE(texts().has(QStringLiteral("copy 0"))) << "the oldest of seven is left out";
    // The button names the full count and appears only once more than six copies exist; clicking
    // it switches to the history page.
    ASSERT_TRUE(click(QStringLiteral("All 7 in Clipboard")));
    EXPECT_EQ(app.ui().page(), Page::history);
}

TEST_F(TodayPageTest, EveryHushedCopyOfTodayIsListedAndNoneOfYesterday) {
    // Nine secrets all appear, so the six-row cap applies only to plain copies.
    for (int i = 0; i < 9; ++i) add(secretClip("ghp_" + std::string(36, static_cast<char>('a' + i))), 9 - i);
    Clip pinned = plainClip("pinned yesterday");
    pinned.pinned = true;
    // Being pinned does not keep a copy from before today on the page.
    add(pinned, 13 * 60);
    add(secretClip("ghp_" + std::string(36, 'z')), 12 * 60 + 30);
    EXPECT_EQ(shown(page().hushedList()), 9u);
    EXPECT_TRUE(texts().has(QStringLiteral("HUSHED TODAY")) || texts().has(QStringLiteral("Hushed today")));
    EXPECT_EQ(shown(page().othersList()), 0u);
    const TextRecorder drawn = texts();
    EXPECT_TRUE(drawn.has(QStringLiteral("9 secrets")));
    EXPECT_FALSE(drawn.has(QStringLiteral("pinned yesterday")));
    EXPECT_TRUE(drawn.has(QStringLiteral("ghp_••••Q9w")));
    EXPECT_FALSE(drawn.has(QStringLiteral("ghp_aaaa")));
}

TEST_F(TodayPageTest, ACopyFromBeforeMidnightLeavesAtTheFirstDrawAfter) {
    at(23, 59);
    add(plainClip("late"));
    EXPECT_TRUE(texts().has(QStringLiteral("late")));
    // Moving the clock past midnight takes effect at the next refresh(), which drops the late copy
    // and shows the empty headline.
    at(0, 0, 16);
    page().refresh();
    EXPECT_FALSE(texts().has(QStringLiteral("late")));
    EXPECT_TRUE(texts().has(QStringLiteral("Nothing copied yet.")));
}

} // namespace
} // namespace mulvo::test
