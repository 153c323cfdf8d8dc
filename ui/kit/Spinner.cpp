/*
 * Draws an open arc that turns: a looping animation runs the angle from 0 to 360 every 750 ms,
 * each new value repaints, and paint rotates the painter about the circle's centre by it before
 * stroking. showEvent restarts the loop and hideEvent stops it, so only a shown spinner repaints.
 */
#include "ui/kit/Spinner.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace mulvo::kit {
namespace {
constexpr int turnMs = 750;
// The arc leaves out the first 18 % of the circle, clockwise from 3 o'clock.
constexpr qreal gapDegrees = 0.18 * 360;
} // namespace

Spinner::Spinner(qreal size, QWidget* parent) : QWidget(parent), size_(size), turn_(new QVariantAnimation(this)) {
    turn_->setObjectName(QStringLiteral("turn"));
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(turnMs);
    // A loop count of -1 loops until stopped.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Sized at once, so the spinner has its square even where no layout sizes it.
    resize(sizeHint());
}

// Size 12 gives 1.5; size 8 gives 1.0, raised to 1.4.
qreal Spinner::stroke(qreal size) { return std::max(0.125 * size, 1.4); }

QSize Spinner::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = stroke(size_);
    // Inside its square: the stroke is inset by half its width, so that the
    // widget paints nothing outside itself.
    const QRectF circle = QRectF(QRectF(rect()).center() - QPointF(size_, size_) / 2, QSizeF(size_, size_))
                              .adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // Stopped, it paints at 0° rather than at the animation's last value.
    const qreal angle = turn_->state() == QAbstractAnimation::Running ? turn_->currentValue().toReal() : 0;
    painter.translate(circle.center());
    painter.rotate(angle);
    painter.translate(-circle.center());
    QPainterPath arc;
    // Qt's angles run counter-clockwise, so -64.8° is that far clockwise from 3 o'clock; the
    // negative sweep of 295.2° runs clockwise back round to 3 o'clock.
    arc.arcMoveTo(circle, -gapDegrees);
    arc.arcTo(circle, -gapDegrees, -(360 - gapDegrees));
    QPen pen(palette().color(QPalette::WindowText), width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(arc, pen);
}

void Spinner::showEvent(QShowEvent* event) {
    // Stopped first, so a spinner shown while still running starts again from 0°.
    turn_->stop();
    turn_->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    turn_->stop();
    QWidget::hideEvent(event);
}

} // namespace mulvo::kit
