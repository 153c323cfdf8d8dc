#pragma once
#include <QPainterPath>

class QRectF;

// Every rounded shape of the kit, with continuous corners: each corner is a
// quarter circle of the radius in its middle, eased into both edges by
// curves whose bend grows from nothing, so that no edge meets its corner
// with a kink in curvature. A corner reaches `continuousReach` times the
// radius along each edge; where the sides are too short for that, the
// corners are circular (a capsule's ends are half circles).
namespace mulvo::kit::Shapes {

inline constexpr qreal continuousReach = 1.52866483;

QPainterPath rounded(const QRectF& rect, qreal radius);
// Ends of half the shorter side.
QPainterPath capsule(const QRectF& rect);

} // namespace mulvo::kit::Shapes
