#pragma once
#include <QtGlobal>

class QColor;
class QPainter;
class QRectF;

namespace mulvo::kit {

// A capsule of `border` filling `rect`, and over it a capsule of `fill` inset
// by `width`: a ring painted by layering, not stroking, so a clear or
// translucent fill lets the border show through the middle.
void paintOutlinedCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border,
                          qreal width = 1.2);

} // namespace mulvo::kit
