#include "ui/kit/TextLine.h"

#include <QFontMetricsF>
#include <QPainter>

namespace mulvo::kit::TextLine {

qreal baseline(const QRectF& rect, const QFont& font) {
    return rect.center().y() + QFontMetricsF(font).capHeight() / 2;
}

void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour) {
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(rect.left(), baseline(rect, font)), text);
    painter.restore();
}

} // namespace mulvo::kit::TextLine
