#include "ui/kit/KitButton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/FocusRing.h"
#include "ui/kit/KitRoot.h"

namespace mulvo::kit {

KitButton::KitButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::TabFocus); }

bool KitButton::event(QEvent* event) {
    const bool done = QAbstractButton::event(event);
    // Still inside the paint event, after the button's own paintEvent().
    if (event->type() == QEvent::Paint && showsFocus()) {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), focusRadius(), theme(this));
    }
    return done;
}

void KitButton::enterEvent(QEnterEvent* event) {
    pointerOver_ = true;
    litChanged();
    QAbstractButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event) {
    pointerOver_ = false;
    litChanged();
    QAbstractButton::leaveEvent(event);
}

void KitButton::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReturn || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !showsFocus())
        return QAbstractButton::keyPressEvent(event);
    // A held key presses once.
    if (!event->isAutoRepeat()) click();
    event->accept();
}

void KitButton::focusInEvent(QFocusEvent* event) {
    // Back in an active window, the focus looks as it did when it left.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        focusShown_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    litChanged();
}

void KitButton::focusOutEvent(QFocusEvent* event) {
    // Only a window that goes inactive keeps the look for its return; a focus
    // taken away (cleared, or given to another) comes back as a new one.
    if (event->reason() != Qt::ActiveWindowFocusReason) focusShown_ = false;
    QAbstractButton::focusOutEvent(event);
    litChanged();
}

void KitButton::hideEvent(QHideEvent* event) {
    // Hidden with its window, which let go of the focus first, the button
    // never hears that its focus was taken: a new showing starts plain. A
    // minimised window is hidden by the desktop and keeps the look.
    if (!event->spontaneous()) focusShown_ = false;
    QAbstractButton::hideEvent(event);
}

} // namespace mulvo::kit
