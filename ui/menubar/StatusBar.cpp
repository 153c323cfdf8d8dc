#include "ui/menubar/StatusBar.h"

#include <utility>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>

#include "platform/FloatingWindow.h"
#include "ui/kit/ScreenFit.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/MenuPanel.h"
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

StatusBar::StatusBar(ClipParts parts, ColorScheme& scheme, PointerWatch& pointer, QObject* parent)
    : QObject(parent),
      parts_(parts),
      scheme_(scheme),
      pointer_(pointer) {}

StatusBar::~StatusBar() {
    if (listening_) pointer_.stop(listening_);
}

void StatusBar::install() {
    if (item_) return;
    item_ = new QSystemTrayIcon(this);
    item_->setToolTip(name);
    connect(item_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A press soon after the last one at the same place comes as a double
        // click alone, without its own trigger: it is a click all the same.
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick &&
            reason != QSystemTrayIcon::Context)
            return;
        // The press that brought this activation closed the panel already.
        const auto now = std::chrono::steady_clock::now();
        if (const auto closing = std::exchange(closingPress_, std::nullopt);
            closing && now - *closing < closingPressLimit)
            return;
        if (now - closedBlind_ < reopenGuard) return;
        toggle();
    });
    draw();
    item_->show();
    nameTrayWindow();
    watch();
}

void StatusBar::watch() {
    connect(&parts_.watcher, &Watcher::hiddenChanged, this, [this] {
        if (filled_ == parts_.watcher.hidden().has_value()) return;
        draw();
    });
}

QColor StatusBar::color() {
    if (const auto rgb = trayColors_.foreground()) return QColor::fromRgba64((*rgb)[0], (*rgb)[1], (*rgb)[2]);
    return QGuiApplication::palette().color(QPalette::WindowText);
}

void StatusBar::draw() {
    filled_ = parts_.watcher.hidden().has_value();
    item_->setIcon(Padlock::icon(filled_, color()));
    nameTrayWindow();
}

void StatusBar::toggle() {
    if (panel_ && panel_->isVisible())
        close();
    else
        open();
}

QRect StatusBar::panelFrame(const QRect& icon, const QRect& frame, const QRect& available, QSize size) {
    QRect panel(QPoint(), size);
    panel.moveLeft(icon.left() + (icon.width() - size.width()) / 2);
    // A bottom panel: the icon sits in the lower half, and the panel stands above it.
    const bool trayBelow = icon.center().y() > frame.center().y();
    if (trayBelow)
        panel.moveBottom(icon.top() - 1 - panelGap);
    else
        panel.moveTop(icon.bottom() + 1 + panelGap);
    // Off the screen's edges, but on the tray's side only the gap from the icon.
    const int m = kit::ScreenFit::margin;
    return kit::ScreenFit::fit(panel, available, trayBelow ? QMargins(m, m, m, 0) : QMargins(m, 0, m, m), size);
}

void StatusBar::open() {
    if (!item_) return;
    if (!panel_) makePanel();
    place();
    // Window sharing has no X11 form: nothing keeps a window out of a capture.
    panel_->present();
    if (!listening_) listening_ = pointer_.listen([this](const PointerWatch::Press& press) { pressed(press); });
}

void StatusBar::place() {
    panel_->setFixedSize(menu_->geometry().size());
    QRect icon = item_->geometry();
    if (!icon.isValid()) icon = QRect(QCursor::pos(), QSize(1, 1));
    if (const QScreen* screen = kit::ScreenFit::screenAt(icon.center()))
        panel_->move(
            panelFrame(icon, screen->geometry(), screen->availableGeometry(), menu_->geometry().size()).topLeft());
}

void StatusBar::close() {
    if (listening_) {
        pointer_.stop(listening_);
        listening_ = 0;
    }
    if (panel_) panel_->hide();
}

void StatusBar::pressed(const PointerWatch::Press& press) {
    // Left and right clicks; the middle button and the wheel leave it open.
    if ((press.button != 1 && press.button != 3) || !panel_ || !panel_->isVisible()) return;
    if (FloatingWindow::contains(static_cast<std::uint32_t>(panel_->winId()), press.x, press.y)) return;
    // The desktop's password dialog is another program's window.
    if (menu_ && menu_->copying()) return;
    const QRect icon = item_ ? item_->geometry() : QRect();
    if (!icon.isValid())
        closedBlind_ = std::chrono::steady_clock::now();
    else if (icon.contains(press.x, press.y))
        closingPress_ = std::chrono::steady_clock::now();
    QPointer<StatusBar> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->close();
        },
        Qt::QueuedConnection);
}

void StatusBar::makePanel() {
    panel_ = std::make_unique<KeyPanel>(pointer_, KeyPanel::menuTitle, panelSize);
    panel_->setLevel(FloatingPanel::Level::popUpMenu);
    // Each action holds the status bar weakly.
    const QPointer<StatusBar> self(this);
    MenuPanel::Actions actions{
        [self] {
            if (!self) return;
            self->close();
            self->openWindow();
        },
        [self] {
            if (!self) return;
            self->close();
            self->openPicker();
        },
        [self] {
            if (self) self->close();
        },
    };
    auto* root = new MenuPanelRoot(parts_, scheme_, std::move(actions));
    menu_ = &root->panel();
    panel_->setContent(root);
    panel_->setKeyWidget(menu_);
    // A notice that comes while the panel is open makes it taller at once.
    connect(menu_, &MenuPanel::sizeChanged, this, [this] {
        if (panel_->isVisible()) place();
    });
    // The desktop's password dialog needs the keyboard while a copy waits for it.
    connect(menu_, &MenuPanel::copyingChanged, panel_.get(), [panel = panel_.get()](bool copying) {
        if (copying)
            panel->releaseKeys();
        else
            panel->takeKeys();
    });
}

} // namespace mulvo
