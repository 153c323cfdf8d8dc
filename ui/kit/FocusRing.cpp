/*
 * Strokes two rounded outlines inside the rect: first a background-coloured line inside the ring,
 * then the ring along the outer edge.
 */
#include "ui/kit/FocusRing.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/Shapes.h"

namespace mulvo::kit {

void FocusRing::paint(QPainter& painter, const QRectF& rect, qreal radius, Theme theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Each stroke is centred on an edge inset by half its line plus what lies outside it. With
    // width 2 the ring covers 0 to 2 and the gap line, centred at 2.75, covers 2 to 3.5; the
    // radius shrinks by the inset, but never below zero.
    const auto stroke = [&](qreal inset, qreal line, const QColor& colour) {
        const QRectF edge = rect.adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(colour, line));
        painter.drawPath(Shapes::rounded(edge, std::max<qreal>(0, radius - inset)));
    };
    stroke(width + gap / 2, gap, theme.bg());
    stroke(width / 2, width, colour(theme));
    painter.restore();
}

} // namespace mulvo::kit
