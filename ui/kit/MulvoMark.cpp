#include "ui/kit/MulvoMark.h"

#include <cmath>

#include <QPainter>

#include "app/Theme.h"
#include "ui/kit/RestGlyph.h"
#include "ui/kit/Shapes.h"

namespace mulvo::kit {

MulvoMark::MulvoMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize MulvoMark::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void MulvoMark::paint(QPainter& painter, const QRectF& rect, qreal size) {
    if (size <= 0) return;
    const QRectF square(rect.center() - QPointF(size, size) / 2, QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::rounded(square, 0.225 * size), Theme::violet());
    painter.fillPath(RestGlyph::path(square), Theme::cream());
    painter.restore();
}

void MulvoMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), size_);
}

} // namespace mulvo::kit
