// The smallest tray program Qt makes: a tray icon and a hidden main window.
// app_startup.sh measures Mulvo's start, memory and idle cost against it.
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QMainWindow window;
    window.resize(1100, 760);
    QPixmap square(22, 22);
    square.fill(Qt::black);
    QSystemTrayIcon tray{QIcon(square)};
    tray.setToolTip("baseline");
    tray.show();
    return app.exec();
}
