#include "platform/qt/PortalColorScheme.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <sys/prctl.h>

#include "platform/linux/CoreDumps.h"
#include "support/DesktopSupport.h"
#include "support/OutsideProcess.h"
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

const QStringList readerArguments{QStringLiteral("--read-color-scheme")};

// The desktop's real settings portal on the session's own bus, read through
// the program's reader by a process that is not dumpable, as the program is
// from its first moments.
TEST(PortalColorSchemeTest, ALockedProcessReadsThroughTheReaderAndFollowsTheDesktop) {
    ASSERT_TRUE(preferScheme("prefer-dark"));
    // A connection of its own: the portal keeps what it learnt of the first.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "early");
    {
        ASSERT_TRUE(CoreDumps::forbid());
        PortalColorScheme scheme(bus);
        scheme.readThrough(MULVO_PROGRAM, readerArguments);
        EXPECT_TRUE(waitUntil([&] { return scheme.current() == Brightness::dark; }));
        expectFollows(scheme, {"prefer-light", "prefer-dark"});
        ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0), 0);
    }
    QDBusConnection::disconnectFromBus("early");
}

// A settings portal that takes each read and answers it only when told, on a
// bus of its own. The bus's thread hands it the reads.
class HeldPortal : public QDBusVirtualObject {
public:
    explicit HeldPortal(QDBusConnection bus) : bus_(std::move(bus)) {
        bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this);
        bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& /*connection*/) override {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Settings")) return false;
        message.setDelayedReply(true);
        const std::lock_guard lock(mutex_);
        reads_.push_back(message);
        return true;
    }
    QString introspect(const QString& /*path*/) const override { return {}; }

    std::vector<QDBusMessage> reads() const {
        const std::lock_guard lock(mutex_);
        return reads_;
    }
    void answerFirst(uint scheme) { bus_.send(reads().front().createReply(QVariant::fromValue(QDBusVariant(scheme)))); }
    void announce(uint scheme) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        bus_.send(signal);
    }

private:
    QDBusConnection bus_;
    mutable std::mutex mutex_;
    std::vector<QDBusMessage> reads_;
};

// At login the portal may not answer for seconds: nothing waits for it, and
// its answer, when it comes, still counts, as do its changes after it.
TEST(PortalColorSchemeTest, APortalThatAnswersLateHoldsNothingUpAndIsFollowed) {
    OutsideProcess daemon("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(waitUntil([&] { return daemon.output().find('\n') != std::string::npos; }));
    const QString address = QString::fromStdString(daemon.output().substr(0, daemon.output().find('\n')));
    HeldPortal portal(QDBusConnection::connectToBus(address, "portal"));
    QDBusConnection bus = QDBusConnection::connectToBus(address, "reader");
    {
        PortalColorScheme scheme(bus);
        std::vector<Brightness> seen;
        scheme.onChange([&](Brightness brightness) { seen.push_back(brightness); });
        const QByteArray own = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        scheme.readThrough(MULVO_PROGRAM, readerArguments);
        qputenv("DBUS_SESSION_BUS_ADDRESS", own);

        // Asked and not answered: the palette decides meanwhile, light without a GUI.
        ASSERT_TRUE(waitUntil([&] { return !portal.reads().empty(); }));
        EXPECT_EQ(portal.reads().front().member(), "ReadOne");
        EXPECT_EQ(scheme.current(), Brightness::light);
        portal.answerFirst(1);
        ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(scheme.current(), Brightness::dark);
        portal.announce(2);
        EXPECT_TRUE(waitUntil([&] { return seen.size() == 2; }));
        EXPECT_EQ(seen, (std::vector{Brightness::dark, Brightness::light}));
        EXPECT_EQ(portal.reads().size(), 1u);
    }
    QDBusConnection::disconnectFromBus("reader");
    QDBusConnection::disconnectFromBus("portal");
}

} // namespace
} // namespace mulvo::test
