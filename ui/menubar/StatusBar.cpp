#include "ui/menubar/StatusBar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/AppModel.h"
#include "platform/linux/x11/TrayColors.h"
#include "platform/linux/x11/XcbConnection.h"
#include "ui/menubar/Padlock.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

constexpr char name[] = "Mulvo";

// Qt's XEmbed icon is a small window of its own that it makes when a tray
// host is there; it takes the name for readers of the tray (screen readers,
// xprop). Made again when a tray host comes later.
void nameTrayWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != QLatin1String("QSystemTrayIconSys")) continue;
        widget->setAccessibleName(name);
        widget->setWindowTitle(name);
    }
}

} // namespace

StatusBar::StatusBar(AppModel& app, QObject* parent) : QObject(parent), app_(app) {}

StatusBar::~StatusBar() = default;

void StatusBar::install() {
    if (item_) return;
    item_ = new QSystemTrayIcon(this);
    item_->setToolTip(name);
    connect(item_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) openWindow();
    });
    draw();
    item_->show();
    nameTrayWindow();
    watch();
}

void StatusBar::watch() {
    connect(&app_.watcher(), &Watcher::hiddenChanged, this, [this] {
        if (filled_ == app_.watcher().hidden().has_value()) return;
        draw();
    });
}

QColor StatusBar::color() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (!x_) x_ = std::make_unique<XcbConnection>();
        if (const auto rgb = trayForeground(*x_)) return QColor::fromRgba64((*rgb)[0], (*rgb)[1], (*rgb)[2]);
    }
    return QGuiApplication::palette().color(QPalette::WindowText);
}

void StatusBar::draw() {
    filled_ = app_.watcher().hidden().has_value();
    item_->setIcon(Padlock::icon(filled_, color()));
    nameTrayWindow();
}

} // namespace mulvo
