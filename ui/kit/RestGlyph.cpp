#include "ui/kit/RestGlyph.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include "app/Theme.h"
#include "ui/kit/Shapes.h"

namespace mulvo::kit::RestGlyph {
namespace {

constexpr qreal grid = 100;

// Moves a grid value on one axis, for hinting; identity when not hinting.
using Snap = std::function<qreal(qreal)>;

// The glyph on the grid, its straight edges moved by the snaps.
QPainterPath onGrid(const Snap& x, const Snap& y, qreal unit) {
    const qreal bodyTop = y(44), barTop = y(56);
    // At small sizes the bar and block would be thinner than a pixel: at least one.
    const qreal barBottom = std::max(y(60.5), barTop + unit), blockBottom = std::max(y(69), barBottom + unit);

    QPainterPath centre(QPointF(36, bodyTop));
    centre.lineTo(36, 36);
    centre.arcTo(QRectF(36, 22, 28, 28), 180, -180); // over the top, through (50, 22)
    centre.lineTo(64, bodyTop);
    QPainterPathStroker stroker;
    stroker.setWidth(7.5);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // The stroker's outline may overlap itself, which the odd-even rule would
    // show as holes in the band.
    QPainterPath glyph = stroker.createStroke(centre).simplified();

    // Circular corners: a continuous one would bend away under the right
    // leg's end, which meets the body's top edge, and leave a seam.
    glyph.addRoundedRect(QRectF(QPointF(x(26), bodyTop), QPointF(x(74), y(80))), 9, 9);
    glyph.addRoundedRect(QRectF(QPointF(x(36), barTop), QPointF(x(64), barBottom)), 2.25, 2.25);
    glyph.addRect(QRectF(QPointF(x(42), barBottom), QPointF(x(58), blockBottom)));
    glyph.setFillRule(Qt::OddEvenFill);
    return glyph;
}

struct Placement {
    QPointF origin;
    qreal scale;
};

std::optional<Placement> place(const QRectF& rect) {
    const qreal scale = std::min(rect.width(), rect.height()) / grid;
    if (!(scale > 0)) return std::nullopt;
    return Placement{rect.center() - QPointF(grid, grid) * scale / 2, scale};
}

QPainterPath fitted(const QPainterPath& glyph, const Placement& at) {
    return QTransform::fromTranslate(at.origin.x(), at.origin.y()).scale(at.scale, at.scale).map(glyph);
}

} // namespace

QPainterPath path(const QRectF& rect) {
    const auto at = place(rect);
    if (!at) return {};
    static const QPainterPath glyph = onGrid(std::identity(), std::identity(), 0);
    return fitted(glyph, *at);
}

QPainterPath hintedPath(const QRectF& rect) {
    const auto at = place(rect);
    if (!at) return {};
    const auto snap = [&](qreal origin) {
        return [origin, scale = at->scale](qreal v) { return (std::round(origin + v * scale) - origin) / scale; };
    };
    return fitted(onGrid(snap(at->origin.x()), snap(at->origin.y()), 1 / at->scale), *at);
}

void fill(QPainter& painter, const QRectF& rect) {
    const QTransform toDevice = painter.deviceTransform();
    const QPainterPath glyph = toDevice.inverted().map(hintedPath(toDevice.mapRect(rect)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glyph, Theme::cream());
    painter.restore();
}

} // namespace mulvo::kit::RestGlyph
