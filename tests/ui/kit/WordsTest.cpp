#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <unicode/calendar.h>

#include "support/IcuLocale.h"
#include "ui/kit/GroupedByDay.h"
#include "ui/kit/Words.h"

namespace mulvo::test {
namespace {

using kit::Words::ago;
using kit::Words::day;

Date local(int year, int month, int dayOfMonth, int hour, int minute) {
    return localDate(year, month, dayOfMonth, hour, minute);
}

Date before(Date now, double seconds) { return now - std::chrono::duration<double>(seconds); }

class WordsTest : public testing::Test {
protected:
    IcuLocale locale{"en_US", "Europe/Berlin"};
    // Thursday, 15 January 2026, noon.
    Date now = local(2026, 1, 15, 12, 0);
};

TEST_F(WordsTest, AgeInSecondsMinutesHoursThenMonthAndDay) {
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "now"},
        {59.9, "now"},
        {60, "1 min"},
        {119, "1 min"},
        {3599, "59 min"},
        {3600, "1 h"},
        {86399, "23 h"},
        {86400, "Jan 14"},
        {14 * 86400.0, "Jan 1"},
        {15 * 86400.0, "Dec 31, 2025"},
        {400 * 86400.0, "Dec 11, 2024"},
        {-5, "now"},
        {-90000, "now"},
    };
    for (const auto& c : cases) EXPECT_EQ(ago(before(now, c.seconds), now), c.expected) << c.seconds;
}

TEST_F(WordsTest, DayHeadingsCountCalendarDays) {
    const struct {
        Date date, now;
        const char* expected;
    } cases[] = {
        {local(2026, 1, 15, 0, 1), now, "Today"},
        {local(2026, 1, 15, 23, 59), now, "Today"},
        {local(2026, 1, 14, 23, 59), now, "Yesterday"},
        {local(2026, 1, 14, 0, 0), now, "Yesterday"},
        {local(2026, 1, 13, 9, 0), now, "Tuesday"},
        {local(2026, 1, 9, 0, 0), now, "Friday"},
        {local(2026, 1, 8, 23, 59), now, "Thursday, January 8"},
        {local(2025, 12, 1, 8, 0), now, "Monday, December 1, 2025"},
        {local(2025, 12, 1, 8, 0), local(2025, 12, 31, 23, 0), "Monday, December 1"},
        // Within the week a weekday needs no year.
        {local(2025, 12, 31, 8, 0), now, "Wednesday, December 31, 2025"},
        {local(2025, 12, 30, 8, 0), local(2026, 1, 2, 9, 0), "Tuesday"},
        {local(2026, 1, 16, 8, 0), now, "Friday"},
        // At 00:30, 23:59 seven calendar days back is fewer than 7 × 24 hours ago.
        {local(2026, 1, 8, 23, 59), local(2026, 1, 15, 0, 30), "Thursday, January 8"},
        // Clocks go forward on Sunday 29 March: that day has 23 hours.
        {local(2026, 3, 23, 23, 59), local(2026, 3, 30, 0, 30), "Monday, March 23"},
        {local(2026, 3, 24, 0, 10), local(2026, 3, 30, 0, 30), "Tuesday"},
        {local(2026, 3, 29, 1, 30), local(2026, 3, 30, 0, 30), "Yesterday"},
        {local(2026, 3, 29, 0, 30), local(2026, 3, 29, 23, 30), "Today"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(day(c.date, c.now), c.expected) << secondsSince1970(c.date) << " at " << secondsSince1970(c.now);
}

TEST_F(WordsTest, TimeIsShortWithoutSeconds) {
    const std::string time = kit::Words::time(local(2026, 1, 15, 15, 7));
    EXPECT_TRUE(time.starts_with("3:07")) << time;
    EXPECT_TRUE(time.ends_with("PM")) << time;
}

TEST_F(WordsTest, FullDateHourAndDayFollowTheLocalCalendar) {
    EXPECT_EQ(kit::Words::fullDate(now), "Thursday, January 15");
    for (const int hour : {0, 11, 12, 23}) EXPECT_EQ(kit::Words::hour(local(2026, 1, 15, hour, 59)), hour);
    const auto [start, end] = kit::Words::dayAround(now);
    EXPECT_EQ(start, local(2026, 1, 15, 0, 0));
    EXPECT_EQ(end, local(2026, 1, 16, 0, 0));
}

TEST(WordsGerman, FieldsAreArrangedByTheLocale) {
    IcuLocale locale{"de_DE", "Europe/Berlin"};
    const Date now = local(2026, 1, 15, 12, 0);
    EXPECT_EQ(kit::Words::time(local(2026, 1, 15, 15, 7)), "15:07");
    EXPECT_EQ(ago(before(now, 86400), now), "14. Jan.");
    EXPECT_EQ(day(local(2026, 1, 13, 9, 0), now), "Dienstag");
    EXPECT_EQ(day(local(2026, 1, 8, 9, 0), now), "Donnerstag, 8. Januar");
    EXPECT_EQ(day(local(2025, 12, 16, 9, 0), now), "Dienstag, 16. Dezember 2025");
    EXPECT_EQ(ago(local(2025, 12, 16, 9, 0), now), "16. Dez. 2025");
    EXPECT_EQ(kit::Words::fullDate(now), "Donnerstag, 15. Januar");
    // The wording of the fixed headings is the program's own.
    EXPECT_EQ(day(local(2026, 1, 14, 9, 0), now), "Yesterday");
}

TEST(WordsCounts, PluralAndNames) {
    using kit::Words::plural;
    EXPECT_EQ(plural(1, "copy", "copies"), "1 copy");
    EXPECT_EQ(plural(0, "copy", "copies"), "0 copies");
    EXPECT_EQ(plural(2, "key", std::nullopt), "2 keys");
    EXPECT_EQ(plural(1, "key", std::nullopt), "1 key");
    EXPECT_EQ(plural(-1, "key", std::nullopt), "-1 keys");
    EXPECT_EQ(plural(-1, "copy", "copies"), "-1 copies");

    const std::vector<std::string> ten{"Slack", "Mail", "Notes", "a", "b", "c", "d", "e", "f", "g"};
    const struct {
        std::size_t count;
        const char* expected;
    } cases[] = {{0, ""}, {1, "Slack"}, {2, "Slack and Mail"}, {3, "Slack and 2 more"}, {10, "Slack and 9 more"}};
    for (const auto& c : cases) EXPECT_EQ(kit::Words::names(std::span(ten).first(c.count)), c.expected) << c.count;
}

TEST_F(WordsTest, GroupsFollowTheListOrderAndReferToItsClips) {
    EXPECT_TRUE(kit::groupedByDay(std::span<const Clip>(), now).empty());

    std::vector<Clip> clips(4);
    clips[0].date = before(now, 60);
    clips[1].date = before(now, 3600);
    clips[2].date = local(2026, 1, 14, 22, 0);
    clips[3].date = before(now, 120);
    const auto groups = kit::groupedByDay(std::span<const Clip>(clips), now);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].day, "Today");
    EXPECT_EQ(groups[0].clips.data(), &clips[0]);
    EXPECT_EQ(groups[0].clips.size(), 2u);
    EXPECT_EQ(groups[1].day, "Yesterday");
    EXPECT_EQ(groups[1].clips.data(), &clips[2]);
    EXPECT_EQ(groups[2].day, "Today");
    EXPECT_EQ(groups[2].clips.data(), &clips[3]);

    // A search's list of the caller's clips: the same runs, over its pointers.
    const std::vector<const Clip*> found{&clips[1], &clips[2], &clips[2], &clips[0]};
    const auto runs = kit::groupedByDay(std::span<const Clip* const>(found), now);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].day, "Yesterday");
    EXPECT_EQ(runs[1].clips.size(), 2u);
    EXPECT_EQ(runs[1].clips[0], &clips[2]);
}

// Headings over many days and a run of headings within one day must agree
// with the heading of each clip on its own.
TEST_F(WordsTest, GroupsAgreeWithEachClipsHeading) {
    std::vector<Clip> clips;
    for (int hour = 0; hour < 24 * 20; hour += 5) {
        clips.emplace_back();
        clips.back().date = before(now, hour * 3600.0 + 17);
    }
    const auto groups = kit::groupedByDay(std::span<const Clip>(clips), now);
    std::size_t seen = 0;
    for (const auto& group : groups)
        for (const Clip& clip : group.clips) {
            EXPECT_EQ(group.day, day(clip.date, now)) << secondsSince1970(clip.date);
            ++seen;
        }
    EXPECT_EQ(seen, clips.size());
    for (std::size_t i = 1; i < groups.size(); ++i) EXPECT_NE(groups[i].day, groups[i - 1].day);
}

} // namespace
} // namespace mulvo::test
