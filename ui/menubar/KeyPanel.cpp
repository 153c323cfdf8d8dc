#include "ui/menubar/KeyPanel.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include "platform/FloatingWindow.h"
#include "platform/LogSink.h"

namespace mulvo {

KeyPanel::KeyPanel(PointerWatch& pointer, const QString& title, QSize size, QWidget* parent)
    : FloatingPanel(title, Role::utility, size, parent),
      pointer_(pointer),
      keyWidget_(this) {
    retry_.setInterval(retryInterval);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (tryGrab()) return;
        // Refused as the window is not on screen yet: its expose event tries again.
        if (QWindow* window = windowHandle(); !window || !window->isExposed()) {
            retry_.stop();
            return;
        }
        if (std::chrono::steady_clock::now() < retryUntil_) return;
        releaseKeys();
        Log::appError("A panel couldn't take the keyboard: another program holds it");
    });
}

KeyPanel::~KeyPanel() {
    if (listening_) pointer_.stop(listening_);
}

void KeyPanel::setKeyWidget(QWidget* widget) {
    const bool had = held_;
    if (had) releaseKeys();
    keyWidget_ = widget ? widget : this;
    if (had) takeKeys();
}

void KeyPanel::present() {
    FloatingPanel::present();
    takeKeys();
}

void KeyPanel::takeKeys() {
    if (held_ || !isVisible()) return;
    wanted_ = true;
    if (!listening_) listening_ = pointer_.listen([this](const PointerWatch::Press& press) { pressed(press); });
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
    grabOrRetry();
}

void KeyPanel::grabOrRetry() {
    if (tryGrab() || retry_.isActive()) return;
    retryUntil_ = std::chrono::steady_clock::now() + retryLimit;
    retry_.start();
}

bool KeyPanel::eventFilter(QObject* watched, QEvent* event) {
    // The server grants the grab once the window is viewable, which its
    // first expose event tells; also while retrying, as Qt may have counted
    // the window exposed still from its last showing.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && wanted_ &&
        !held_)
        grabOrRetry();
    return FloatingPanel::eventFilter(watched, event);
}

bool KeyPanel::tryGrab() {
    QWindow* window = windowHandle();
    if (!wanted_ || !window || !keyWidget_ || !window->setKeyboardGrabEnabled(true)) return false;
    retry_.stop();
    // Sends Qt's key events to the widget; the server's grab is already ours.
    keyWidget_->grabKeyboard();
    // The grab's focus event makes the panel Qt's active window, unless Qt
    // still counts it as its focus window from the last showing (it lets go a
    // moment after the focus leaves): then the event changes nothing, the
    // panel stays inactive and the focus Tab gives shows nowhere.
    if (QGuiApplication::focusWindow() == window) QApplication::setActiveWindow(this);
    held_ = true;
    return true;
}

void KeyPanel::releaseKeys() {
    retry_.stop();
    wanted_ = false;
    if (listening_) {
        pointer_.stop(listening_);
        listening_ = 0;
    }
    if (!held_) return;
    held_ = false;
    if (keyWidget_) keyWidget_->releaseKeyboard();
    if (QWindow* window = windowHandle()) window->setKeyboardGrabEnabled(false);
    FloatingWindow::flush();
}

void KeyPanel::resign() {
    const bool had = held_ || wanted_;
    releaseKeys();
    if (had) Q_EMIT resignedKey();
}

void KeyPanel::pressed(const PointerWatch::Press& press) {
    // Left and right clicks; the middle button pastes the selection and the
    // wheel's steps scroll, neither of which leaves the panel.
    if ((press.button != 1 && press.button != 3) || !isVisible()) return;
    if (!FloatingWindow::contains(static_cast<std::uint32_t>(winId()), press.x, press.y)) resign();
}

void KeyPanel::hideEvent(QHideEvent* event) {
    FloatingPanel::hideEvent(event);
    resign();
}

} // namespace mulvo
