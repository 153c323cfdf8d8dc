#include "platform/qt/PortalColorScheme.h"

#include <gtest/gtest.h>

#include <vector>

#include <QDBusConnection>
#include <sys/prctl.h>

#include "platform/linux/CoreDumps.h"
#include "support/DesktopSupport.h"

namespace mulvo::test {
namespace {

// The desktop's choice, made as its settings app makes it: in GSettings,
// which the GTK portal backend serves as org.freedesktop.appearance.
std::string prefer(const char* scheme) {
    runOutside("gsettings", {"set", "org.gnome.desktop.interface", "color-scheme", scheme});
    return runOutside("gsettings", {"get", "org.gnome.desktop.interface", "color-scheme"});
}

// The desktop's real settings portal on the session's own bus, read by a
// process that then stops being dumpable, as the program does at start.
TEST(PortalColorSchemeTest, ReadBeforeTheGuardItFollowsTheDesktopAfterIt) {
    ASSERT_EQ(prefer("prefer-dark"), "'prefer-dark'\n");
    PortalColorScheme scheme;
    ASSERT_TRUE(CoreDumps::forbid());
    ASSERT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    EXPECT_EQ(scheme.current(), Brightness::dark);

    std::vector<Brightness> seen;
    scheme.onChange([&](Brightness brightness) { seen.push_back(brightness); });
    ASSERT_EQ(prefer("prefer-light"), "'prefer-light'\n");
    EXPECT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(scheme.current(), Brightness::light);
    ASSERT_EQ(prefer("prefer-dark"), "'prefer-dark'\n");
    EXPECT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector{Brightness::light, Brightness::dark}));

    // Why the read comes first: on a connection of its own (the portal keeps
    // what it learnt of the first), a process that is not dumpable gets no
    // answer and falls back on the palette, light without a GUI.
    QDBusConnection late = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "late");
    EXPECT_EQ(PortalColorScheme(late).current(), Brightness::light);
    QDBusConnection::disconnectFromBus("late");
}

} // namespace
} // namespace mulvo::test
