#pragma once
#include <functional>
#include <memory>

#include <QColor>
#include <QObject>

class QSystemTrayIcon;

namespace mulvo {

class AppModel;
class XcbConnection;

// The program's presence in the tray: the padlock, outlined while nothing is
// hushed and solid while a hushed secret is on the clipboard. Without a tray
// host the program runs on; the icon appears when a tray starts.
class StatusBar final : public QObject {
    Q_OBJECT

public:
    // The model outlives the status bar.
    explicit StatusBar(AppModel& app, QObject* parent = nullptr);
    ~StatusBar() override;

    // Called by a click on the icon. Both do nothing until set.
    std::function<void()> openWindow = [] {};
    std::function<void()> openPicker = [] {};

    // Shows the icon and starts following the watcher's notice; once.
    void install();

    // Null until install().
    QSystemTrayIcon* item() const { return item_; }
    // Whether the padlock shows a hushed secret.
    bool filled() const { return filled_; }
    // What the padlock is drawn with: the foreground the tray host publishes,
    // else the palette's window text.
    QColor color();

private:
    // Follows Watcher::hidden().
    void watch();
    void draw();

    AppModel& app_;
    QSystemTrayIcon* item_ = nullptr; // a child
    bool filled_ = false;
    std::unique_ptr<XcbConnection> x_; // made on first use, on the xcb platform only
};

} // namespace mulvo
