#include "platform/linux/x11/X11PointerWatch.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "support/DesktopSupport.h"

namespace mulvo {
namespace {

using Press = PointerWatch::Press;
using test::runOutside;
using test::waitUntil;

TEST(X11PointerWatchTest, ReportsButtonsWithTheirPlaceAndNeverKeys) {
    X11PointerWatch watch;
    std::vector<Press> seen;
    const int id = watch.listen([&](const Press& press) { seen.push_back(press); });
    ASSERT_NE(id, 0);

    runOutside("xdotool", {"mousemove", "100", "200", "click", "1", "mousemove", "640", "30", "click", "3", "click",
                           "4", "key", "a", "type", "typed"});
    // A last click marks the end: every key before it has come by then.
    runOutside("xdotool", {"click", "2"});
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().button == 2; }));
    EXPECT_EQ(seen, (std::vector<Press>{{100, 200, 1}, {640, 30, 3}, {640, 30, 4}, {640, 30, 2}}));
}

TEST(X11PointerWatchTest, EachListenerHearsUntilItStops) {
    X11PointerWatch watch;
    int first = 0;
    int second = 0;
    const int a = watch.listen([&](const Press&) { ++first; });
    const int b = watch.listen([&](const Press&) { ++second; });
    runOutside("xdotool", {"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return first == 1 && second == 1; }));

    watch.stop(a);
    runOutside("xdotool", {"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return second == 2; }));
    // A listener still there hears the next click, and the stopped ones with it if ever.
    int third = 0;
    watch.listen([&](const Press&) { ++third; });
    watch.stop(b);
    watch.stop(b);
    runOutside("xdotool", {"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return third == 1; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(X11PointerWatchTest, AListenerHearsNoClickFromBeforeItListened) {
    X11PointerWatch watch;
    int before = 0;
    const int a = watch.listen([&](const Press&) { ++before; });
    // A click that the watch has not read when its listener stops, as one
    // whose press closes a panel: the event loop does not turn meanwhile.
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    watch.stop(a);
    std::vector<Press> after;
    watch.listen([&](const Press& press) { after.push_back(press); });
    runOutside("xdotool", {"mousemove", "300", "300", "click", "3"});
    ASSERT_TRUE(waitUntil([&] { return !after.empty(); }));
    EXPECT_EQ(after, (std::vector<Press>{{300, 300, 3}}));
    EXPECT_EQ(before, 0);
}

} // namespace
} // namespace mulvo
