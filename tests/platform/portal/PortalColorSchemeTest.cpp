#include "platform/qt/PortalColorScheme.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <sys/prctl.h>

#include "platform/linux/CoreDumps.h"
#include "support/DesktopSupport.h"
#include "support/SettingsPortal.h"

namespace mulvo::test {
namespace {

// Sets the desktop's scheme to each of `desktops` in turn, each a change for
// `scheme`, which must report every one, in order.
void expectFollows(PortalColorScheme& scheme, std::initializer_list<const char*> desktops) {
    std::vector<Brightness> seen;
    scheme.onChange([&](Brightness brightness) { seen.push_back(brightness); });
    std::vector<Brightness> wanted;
    for (const std::string desktop : desktops) {
        ASSERT_TRUE(preferScheme(desktop));
        wanted.push_back(desktop == "prefer-dark" ? Brightness::dark : Brightness::light);
        EXPECT_TRUE(waitUntil([&] { return seen.size() == wanted.size(); })) << desktop;
        EXPECT_EQ(scheme.current(), wanted.back());
    }
    EXPECT_EQ(seen, wanted);
    scheme.onChange({});
}

// A reader the portal does not answer still follows the desktop: the portal
// cannot look into a process that is not dumpable, and one slow to start with
// the session answers too late. First in this process, as at a program's
// start: no D-Bus value has been read here before it.
TEST(PortalColorSchemeTest, AReaderThePortalDidNotAnswerFollowsTheDesktop) {
    ASSERT_TRUE(preferScheme("prefer-dark"));
    ASSERT_TRUE(CoreDumps::forbid());
    PortalColorScheme scheme;
    // No answer: the palette decides, light without a GUI.
    EXPECT_EQ(scheme.current(), Brightness::light);

    // Already light: the first change it can see is to dark.
    ASSERT_TRUE(preferScheme("prefer-light"));
    expectFollows(scheme, {"prefer-dark", "prefer-light"});
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
}

// The desktop's real settings portal on the session's own bus, read by a
// process that then stops being dumpable, as the program does at start.
TEST(PortalColorSchemeTest, ReadBeforeTheGuardItFollowsTheDesktopAfterIt) {
    ASSERT_TRUE(preferScheme("prefer-dark"));
    // A connection of its own: the portal keeps what it learnt of the first.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "early");
    {
        PortalColorScheme scheme(bus);
        ASSERT_TRUE(CoreDumps::forbid());
        ASSERT_EQ(::prctl(PR_GET_DUMPABLE), 0);
        EXPECT_EQ(scheme.current(), Brightness::dark);
        expectFollows(scheme, {"prefer-light", "prefer-dark"});
    }
    QDBusConnection::disconnectFromBus("early");
}

} // namespace
} // namespace mulvo::test
