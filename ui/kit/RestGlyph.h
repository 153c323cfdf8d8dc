#pragma once
#include <QPainterPath>

class QPainter;
class QRectF;

// The padlock of the product mark and of the secret badges: a shackle on a
// body with a bar and a block hanging from it cut out. Fill it in
// Theme::cream; the path's odd-even rule makes the cut-outs holes.
namespace mulvo::kit::RestGlyph {

// The glyph's 100-unit grid at the scale of rect's shorter side, centred in
// rect; empty when rect has no area.
QPainterPath path(const QRectF& rect);
// The same with the edges of the body, bar and block on whole units of rect's
// coordinates, the bar and block at least one unit high: in device pixels,
// the cut-outs stay sharp down to 16 pixels.
QPainterPath hintedPath(const QRectF& rect);
// Fills the hinted glyph in Theme::cream in rect, hinted on the painter's
// device pixels, whatever its scale.
void fill(QPainter& painter, const QRectF& rect);

} // namespace mulvo::kit::RestGlyph
