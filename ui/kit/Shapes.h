#pragma once
#include <QPainterPath>

class QRectF;

// Every rounded shape of the kit. Qt has no continuous corner: circular
// corners of the same radius stand in, at most a pixel apart at radius 16.
namespace mulvo::kit::Shapes {

QPainterPath rounded(const QRectF& rect, qreal radius);
// Ends of half the shorter side.
QPainterPath capsule(const QRectF& rect);

} // namespace mulvo::kit::Shapes
