#include "ui/kit/Shapes.h"

#include <algorithm>

#include <QRectF>

namespace mulvo::kit::Shapes {
namespace {

// The first half of a corner in units of the radius, as offsets from the
// corner point back along the edge it ends (`along`) and into the shape
// (`in`): the ease out of the edge, a step too short to see, and half of the
// quarter circle's curve. The second half mirrors it.
struct Offset {
    qreal along, in;
    Offset mirrored() const { return {in, along}; }
};
constexpr Offset easeFirst{1.08849323, 0}, easeSecond{0.86840689, 0}, easeEnd{0.66993427, 0.06549600};
constexpr Offset arcStart{0.63149399, 0.07491100};
constexpr Offset arcFirst{0.37282392, 0.16905899};

} // namespace

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::clamp(radius, 0.0, half);
    if (r * continuousReach > half) {
        // No room to ease in: the ends of a pill are half circles.
        path.addRoundedRect(rect, r, r);
        return path;
    }
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // Clockwise from the top edge, one corner at a time.
    const QPointF corners[] = {rect.topRight(), rect.bottomRight(), rect.bottomLeft(), rect.topLeft()};
    // Directions of the edge arriving at each corner, and of the one leaving it.
    const QPointF arriving[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        const QPointF c = corners[i];
        const QPointF back = -arriving[i] * r;          // from the corner back along the arriving edge
        const QPointF down = arriving[(i + 1) % 4] * r; // from the corner along the leaving edge
        const auto at = [&](Offset o) { return c + back * o.along + down * o.in; };
        const QPointF start = at({continuousReach, 0});
        if (i == 0)
            path.moveTo(start);
        else
            path.lineTo(start);
        path.cubicTo(at(easeFirst), at(easeSecond), at(easeEnd));
        path.lineTo(at(arcStart));
        path.cubicTo(at(arcFirst), at(arcFirst.mirrored()), at(arcStart.mirrored()));
        path.lineTo(at(easeEnd.mirrored()));
        path.cubicTo(at(easeSecond.mirrored()), at(easeFirst.mirrored()), at(Offset{continuousReach, 0}.mirrored()));
    }
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect) { return rounded(rect, std::min(rect.width(), rect.height()) / 2); }

} // namespace mulvo::kit::Shapes
