/*
 * Paints a translucent black wash over its whole rectangle and turns each press on it into one
 * call of the dismiss callback, when there is one.
 */
#include "ui/scaffold/ModalBackdrop.h"

#include <QMouseEvent>
#include <QPainter>

namespace mulvo::window {

ModalBackdrop::ModalBackdrop(std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      dismiss_(std::move(dismiss)) {}

void ModalBackdrop::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)));
}

void ModalBackdrop::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (dismiss_) dismiss_();
}

} // namespace mulvo::window
