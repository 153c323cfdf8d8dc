/*
 * Paints a symbol centred in a size-by-size square at the widget's centre, with a hover-coloured
 * disc behind it when lit. The static paint serves both the widget and lists that draw their
 * buttons themselves. hitButton limits clicks to the disc inside that square.
 */
#include "ui/kit/IconButton.h"

#include <cmath>

#include <QPainter>

#include "app/Theme.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Symbols.h"

namespace mulvo::kit {
namespace {
// The symbol's text size is this fraction of the square's side: for the default 32, about 13.4.
constexpr qreal symbolScale = 0.42;
} // namespace

IconButton::IconButton(std::string symbol, const QString& label, qreal size, QWidget* parent)
    : KitButton(parent),
      symbol_(std::move(symbol)),
      size_(size) {
    setToolTip(label);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

QSize IconButton::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

QRectF IconButton::square() const {
    // The square keeps size_ whatever the widget's rect is, and is centred in that rect.
    return QRectF(QPointF(), QSizeF(size_, size_)).translated(QRectF(rect()).center() - QPointF(size_, size_) / 2);
}

void IconButton::paint(QPainter& painter, const QRectF& square, std::string_view symbol, bool lit, Theme theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (lit) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.hover());
        painter.drawEllipse(square);
    }
    Symbols::paint(painter, square, symbol, square.width() * symbolScale, QFont::Medium, theme.ink2());
    painter.restore();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, square(), symbol_, isLit(), theme(this));
}

bool IconButton::hitButton(const QPoint& pos) const {
    // Adding half a pixel measures from the pixel's centre. A point counts as a hit when its
    // distance from the square's centre is at most the radius, size_ / 2.
    const QPointF offset = QPointF(pos) + QPointF(0.5, 0.5) - square().center();
    return std::hypot(offset.x(), offset.y()) <= size_ / 2;
}

} // namespace mulvo::kit
