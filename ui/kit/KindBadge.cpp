/*
 * Computes a centred square badge from any rectangle and paints it: a rounded fill, then either
 * the padlock glyph for a secret or the symbol of the clip's kind. The static geometry and paint
 * serve list painting. The widget only keeps the kind, the secret flag and the size, and paints a
 * square of that size.
 */
#include "ui/kit/KindBadge.h"

#include <cmath>

#include <QPainter>

#include "ui/kit/KitRoot.h"
#include "ui/kit/RestGlyph.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"

namespace mulvo::kit {

KindBadge::Geometry KindBadge::geometry(const QRectF& square) {
    // The badge takes the shorter side, so a wide rect gets a square centred in it.
    const qreal side = std::min(square.width(), square.height());
    const QRectF badge(square.center() - QPointF(side, side) / 2, QSizeF(side, side));
    const qreal inset = 0.12 * side;
    // All measures are fractions of the side. For the default 24 the radius is 6.72, the symbol
    // size 11.04, and the padlock is inset 2.88 on each side.
    return {badge, 0.28 * side, 0.46 * side, badge.adjusted(inset, inset, -inset, -inset)};
}

std::string_view KindBadge::symbol(ClipKind kind) {
    switch (kind) {
    case ClipKind::link: return "link";
    case ClipKind::image: return "photo";
    case ClipKind::file: return "doc";
    case ClipKind::text: break;
    }
    // Text, and any value outside the named cases, falls through to the text symbol.
    return "text.alignleft";
}

void KindBadge::paint(QPainter& painter, const QRectF& square, ClipKind kind, bool secret, Theme theme) {
    const Geometry shape = geometry(square);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A secret's fill is the static violet, the same in either palette, and its kind is ignored.
    painter.fillPath(Shapes::rounded(shape.square, shape.radius), secret ? Theme::violet() : theme.well());
    if (secret)
        RestGlyph::fill(painter, shape.glyph);
    else
        Symbols::paint(painter, shape.square, symbol(kind), shape.symbolSize, QFont::DemiBold, theme.ink2());
    painter.restore();
}

KindBadge::KindBadge(ClipKind kind, bool secret, qreal size, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      secret_(secret),
      size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KindBadge::set(ClipKind kind, bool secret) {
    kind_ = kind;
    secret_ = secret;
    update();
}

QSize KindBadge::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void KindBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The badge is painted from the top-left corner at size_, not centred in rect().
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size_, size_)), kind_, secret_, theme(this));
}

} // namespace mulvo::kit
