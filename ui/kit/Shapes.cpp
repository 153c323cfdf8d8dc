#include "ui/kit/Shapes.h"

#include <algorithm>

namespace mulvo::kit::Shapes {

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath capsule(const QRectF& rect) { return rounded(rect, std::min(rect.width(), rect.height()) / 2); }

} // namespace mulvo::kit::Shapes
