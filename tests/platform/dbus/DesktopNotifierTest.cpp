#include "platform/qt/DesktopNotifier.h"

#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "AnswerOf.h"

namespace mulvo::test {

// A notification service on the session bus that records what it is sent.
class StandInNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Sent {
        QString app;
        uint replaces;
        QString summary;
        QVariantMap hints;
        int timeout;
    };
    std::vector<Sent> sent;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString&, const QString& summary, const QString&,
                const QStringList&, const QVariantMap& hints, int timeout) {
        sent.push_back({app, replaces, summary, hints, timeout});
        // Ids start at 41 for the first message, so the test can check that the second call passes
        // 41 as the id to replace.
        return 40 + static_cast<uint>(sent.size());
    }
};

namespace {

std::optional<bool> notified(DesktopNotifier& notifier, const std::string& text) {
    // Seconds(2.4) is expected to reach the service as a 2400 millisecond timeout.
    return answerOf([&](std::function<void(bool)> answer) { notifier.notify(text, Seconds(2.4), std::move(answer)); });
}

TEST(DesktopNotifierTest, SendsEachMessageInPlaceOfTheLastAndSaysWhenNoServiceTookIt) {
    DesktopNotifier notifier;
    // No service on this bus yet: the caller shows the message itself.
    EXPECT_EQ(notified(notifier, "Copied"), false);

    // Its own connection, as another program would be.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in");
    ASSERT_TRUE(bus.isConnected());
    StandInNotifications service;
    // ExportAllSlots makes Notify callable over the bus at the standard object path.
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(DesktopNotifier::service));

    EXPECT_EQ(notified(notifier, "Copied: paste with your terminal's paste"), true);
    EXPECT_EQ(notified(notifier, "Copied"), true);
    ASSERT_EQ(service.sent.size(), 2u);
    EXPECT_EQ(service.sent[0].app, "Mulvo");
    EXPECT_EQ(service.sent[0].summary, "Copied: paste with your terminal's paste");
    EXPECT_EQ(service.sent[0].replaces, 0u);
    EXPECT_EQ(service.sent[0].timeout, 2400);
    EXPECT_EQ(service.sent[0].hints.value("transient").toBool(), true);
    EXPECT_EQ(service.sent[0].hints.value("desktop-entry").toString(), "studio.orlimont.mulvo");
    // The second replaces the first.
    EXPECT_EQ(service.sent[1].replaces, 41u);

    bus.unregisterService(DesktopNotifier::service);
    QDBusConnection::disconnectFromBus("stand-in");
}

} // namespace
} // namespace mulvo::test

#include "DesktopNotifierTest.moc"
