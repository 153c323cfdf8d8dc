#include "platform/linux/x11/X11ActiveWindowWatch.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/DesktopSupport.h"

namespace mulvo {
namespace {

using test::waitUntil;

// No window manager runs: the test names the active window itself, and
// changes another root property beside it.
class RootProperties {
public:
    void set(const char* name, std::uint32_t value) {
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), x.atom(name), XCB_ATOM_WINDOW, 32, 1, &value);
        xcb_flush(x.get());
    }
    XcbConnection x;
};

TEST(X11ActiveWindowWatchTest, TellsEachChangeOfTheActiveWindowWhileListened) {
    X11ActiveWindowWatch watch;
    RootProperties root;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    const int a = watch.listen([&](std::uint32_t window) { first.push_back(window); });
    const int b = watch.listen([&](std::uint32_t window) { second.push_back(window); });
    ASSERT_NE(a, 0);

    root.set("_NET_CLIENT_LIST", 0x400001);
    root.set("_NET_ACTIVE_WINDOW", 0x400001);
    ASSERT_TRUE(waitUntil([&] { return !first.empty(); }));
    root.set("_NET_ACTIVE_WINDOW", 0);
    ASSERT_TRUE(waitUntil([&] { return first.size() == 2; }));
    EXPECT_EQ(first, (std::vector<std::uint32_t>{0x400001, 0}));

    watch.stop(a);
    root.set("_NET_ACTIVE_WINDOW", 0x400002);
    ASSERT_TRUE(waitUntil([&] { return second.size() == 3; }));
    // A listener still there hears the next change, and the stopped ones with it if ever.
    std::vector<std::uint32_t> third;
    watch.listen([&](std::uint32_t window) { third.push_back(window); });
    watch.stop(b);
    watch.stop(b);
    root.set("_NET_ACTIVE_WINDOW", 0x400003);
    ASSERT_TRUE(waitUntil([&] { return !third.empty() && third.back() == 0x400003; }));
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second, (std::vector<std::uint32_t>{0x400001, 0, 0x400002}));
}

// The first listener's selection goes to the server on the watch's own
// connection, which the server may read after the other client's change made
// as soon as listen() returned; repeated, as the server's order varies.
TEST(X11ActiveWindowWatchTest, HearsAChangeMadeRightAfterTheFirstListenerCame) {
    X11ActiveWindowWatch watch;
    RootProperties root;
    for (std::uint32_t window = 0x400001; window <= 0x400040; ++window) {
        SCOPED_TRACE(window);
        std::vector<std::uint32_t> heard;
        const int id = watch.listen([&](std::uint32_t active) { heard.push_back(active); });
        root.set("_NET_ACTIVE_WINDOW", window);
        ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }));
        EXPECT_EQ(heard.back(), window);
        watch.stop(id);
    }
}

} // namespace
} // namespace mulvo
