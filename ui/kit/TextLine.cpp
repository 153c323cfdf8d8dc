#include "ui/kit/TextLine.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace mulvo::kit::TextLine {

namespace {
void drawAt(QPainter& painter, QPointF origin, const QString& text, const QFont& font, const QColor& colour) {
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(origin, text);
    painter.restore();
}
} // namespace

QSizeF size(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}

QSize padded(const QFont& font, const QString& text, qreal horizontal, qreal vertical) {
    const QSizeF box = size(font, text);
    return {static_cast<int>(std::ceil(box.width() + 2 * horizontal)),
            static_cast<int>(std::ceil(box.height() + 2 * vertical))};
}

qreal baseline(const QRectF& rect, const QFont& font) {
    return rect.center().y() + QFontMetricsF(font).capHeight() / 2;
}

void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour) {
    drawAt(painter, QPointF(rect.left(), baseline(rect, font)), text, font, colour);
}

void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const QColor& colour) {
    const qreal left = rect.center().x() - QFontMetricsF(font).horizontalAdvance(text) / 2;
    qreal y = baseline(rect, font);
    const qreal scale = painter.deviceTransform().m22();
    if (scale > 0) y = std::round(y * scale) / scale;
    drawAt(painter, QPointF(left, y), text, font, colour);
}

} // namespace mulvo::kit::TextLine
