#include "ui/kit/IconButton.h"

#include <cmath>

#include <QPainter>

#include "app/Theme.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Symbols.h"

namespace mulvo::kit {
namespace {
constexpr qreal symbolScale = 0.42;
} // namespace

IconButton::IconButton(std::string symbol, const QString& label, qreal size, QWidget* parent)
    : QAbstractButton(parent),
      symbol_(std::move(symbol)),
      size_(size) {
    setToolTip(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    resize(sizeHint());
}

QSize IconButton::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

QRectF IconButton::square() const {
    return QRectF(QPointF(), QSizeF(size_, size_)).translated(QRectF(rect()).center() - QPointF(size_, size_) / 2);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = theme(this);
    if (pointerOver_ || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.hover());
        painter.drawEllipse(square());
    }
    Symbols::paint(painter, square(), symbol_, size_ * symbolScale, QFont::Medium, t.ink2());
}

bool IconButton::hitButton(const QPoint& pos) const {
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - square().center();
    return std::hypot(offset.x(), offset.y()) <= size_ / 2;
}

void IconButton::enterEvent(QEnterEvent* event) {
    pointerOver_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    pointerOver_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace mulvo::kit
