#include "platform/qt/FileManagerViewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

namespace mulvo::test {

// A file manager on the session bus that records what it is asked to show.
class StandInFileManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

namespace {

TEST(FileManagerViewerTest, AsksTheFileManagerOnTheBusToShowTheFile) {
    // Its own connection, as another program would be.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in");
    ASSERT_TRUE(bus.isConnected());
    StandInFileManager manager;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    FileManagerViewer viewer;
    viewer.showItem("/tmp/Mulvo data/history.sealed");
    const QDeadlineTimer deadline(5000);
    while (manager.shown.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(manager.shown, QStringList{"file:///tmp/Mulvo%20data/history.sealed"});

    bus.unregisterService("org.freedesktop.FileManager1");
    viewer.showItem("/tmp/x"); // nobody answers: nothing happens
    QCoreApplication::processEvents();
    QDBusConnection::disconnectFromBus("stand-in");
}

} // namespace
} // namespace mulvo::test

#include "FileManagerViewerTest.moc"
