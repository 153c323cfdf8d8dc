#include "ui/kit/RestGlyph.h"

#include <algorithm>

#include <QPainterPathStroker>
#include <QTransform>

#include "ui/kit/Shapes.h"

namespace mulvo::kit::RestGlyph {
namespace {

constexpr qreal grid = 100;

// Built once on the grid; each call only scales it.
QPainterPath onGrid() {
    QPainterPath centre(QPointF(36, 44));
    centre.lineTo(36, 36);
    centre.arcTo(QRectF(36, 22, 28, 28), 180, -180); // over the top, through (50, 22)
    centre.lineTo(64, 44);
    QPainterPathStroker stroker;
    stroker.setWidth(7.5);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // The stroker's outline overlaps itself, which the odd-even rule would
    // show as holes in the band.
    QPainterPath glyph = stroker.createStroke(centre).simplified();

    glyph.addPath(Shapes::rounded(QRectF(26, 44, 48, 36), 9));
    glyph.addPath(Shapes::rounded(QRectF(36, 56, 28, 4.5), 2.25));
    glyph.addRect(QRectF(42, 60.5, 16, 8.5));
    glyph.setFillRule(Qt::OddEvenFill);
    return glyph;
}

} // namespace

QPainterPath path(const QRectF& rect) {
    const qreal scale = std::min(rect.width(), rect.height()) / grid;
    if (scale <= 0) return {};
    static const QPainterPath glyph = onGrid();
    const QPointF origin = rect.center() - QPointF(grid, grid) * scale / 2;
    return QTransform::fromTranslate(origin.x(), origin.y()).scale(scale, scale).map(glyph);
}

} // namespace mulvo::kit::RestGlyph
