/*
 * Paints the ring with two antialiased fills, the border and then the inset fill, between save and
 * restore, so the caller's painter state comes back unchanged.
 */
#include "ui/kit/OutlinedCapsule.h"

#include <QPainter>

#include "ui/kit/Shapes.h"

namespace mulvo::kit {

void paintOutlinedCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border,
                          qreal width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::capsule(rect), border);
    painter.fillPath(Shapes::capsule(rect.adjusted(width, width, -width, -width)), fill);
    painter.restore();
}

} // namespace mulvo::kit
