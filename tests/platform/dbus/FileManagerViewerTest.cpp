#include "platform/qt/FileManagerViewer.h"

#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

#include "AnswerOf.h"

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

std::optional<bool> shows(FileManagerViewer& viewer, const std::filesystem::path& file) {
    return answerOf([&](std::function<void(bool)> answer) { viewer.showItem(file, std::move(answer)); });
}

TEST(FileManagerViewerTest, AsksTheFileManagerOnTheBusToShowTheFile) {
    // Its own connection, as another program would be.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in");
    ASSERT_TRUE(bus.isConnected());
    StandInFileManager manager;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    FileManagerViewer viewer;
    EXPECT_EQ(shows(viewer, "/tmp/Mulvo data/history.sealed"), true);
    EXPECT_EQ(manager.shown, QStringList{"file:///tmp/Mulvo%20data/history.sealed"});

    // No file manager on the bus: the caller hears so and can say it.
    bus.unregisterService("org.freedesktop.FileManager1");
    EXPECT_EQ(shows(viewer, "/tmp/x"), false);
    EXPECT_EQ(manager.shown.size(), 1);
    QDBusConnection::disconnectFromBus("stand-in");
}

} // namespace
} // namespace mulvo::test

#include "FileManagerViewerTest.moc"
