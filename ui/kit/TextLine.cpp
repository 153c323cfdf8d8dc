/*
 * Measures and draws one unwrapped line: size takes the text's advance by ascent plus descent,
 * padded adds padding and rounds up, and paint centres the text by its advance and capital height.
 */
#include "ui/kit/TextLine.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace mulvo::kit::TextLine {

QSizeF size(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}

QSize padded(const QFont& font, const QString& text, qreal horizontal, qreal vertical) {
    const QSizeF box = size(font, text);
    return {static_cast<int>(std::ceil(box.width() + 2 * horizontal)),
            static_cast<int>(std::ceil(box.height() + 2 * vertical))};
}

void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const QColor& colour) {
    const QFontMetricsF metrics(font);
    const qreal left = rect.center().x() - metrics.horizontalAdvance(text) / 2;
    // Half the capital height below the centre puts the capitals' middle on it.
    qreal baseline = rect.center().y() + metrics.capHeight() / 2;
    // m22 is the vertical scale to the device; at 2, a baseline of 10.3 becomes 20.6, rounds to
    // 21, and goes back to 10.5. A scale of zero or less is left unrounded.
    const qreal scale = painter.deviceTransform().m22();
    if (scale > 0) baseline = std::round(baseline * scale) / scale;
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(left, baseline), text);
    painter.restore();
}

} // namespace mulvo::kit::TextLine
