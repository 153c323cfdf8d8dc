/*
 * Paints a clip's source into a square: the app's icon filling it, or the kind badge at 0.86 of
 * its side when the icon is null, and for a secret a badge over the lower right corner. geometry
 * derives every rectangle from the square's shorter side, so the static paint and anything else
 * that calls geometry place the same shapes. The widget keeps the kind, secret flag and source app
 * that setClip takes from a clip, and paints through the static paint at its fixed size.
 */
#include "ui/kit/SourceIcon.h"

#include <cmath>

#include <QPainter>

#include "ui/kit/AppIcons.h"
#include "ui/kit/KindBadge.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/RestGlyph.h"

namespace mulvo::kit {
namespace {
constexpr qreal badgeShare = 0.86, cornerShare = 0.5, discInset = 1.5, glyphInset = 3.2;

QRectF centred(const QRectF& in, qreal side) { return {in.center() - QPointF(side, side) / 2, QSizeF(side, side)}; }
QRectF inset(const QRectF& rect, qreal by) { return rect.adjusted(by, by, -by, -by); }
} // namespace

// A 34 square gives a corner of side 17 at 34 - 17 + 3 = 20, ending at 37, 3 past the icon; the
// disc inside it is 14 across, the glyph 10.6.
SourceIcon::Geometry SourceIcon::geometry(const QRectF& square) {
    const qreal side = std::min(square.width(), square.height());
    const QRectF icon = centred(square, side);
    const qreal cornerSide = cornerShare * side;
    const QRectF corner(icon.right() - cornerSide + overhang, icon.bottom() - cornerSide + overhang, cornerSide,
                        cornerSide);
    const QRectF disc = inset(corner, discInset);
    return {icon, centred(icon, badgeShare * side), corner, disc, inset(corner, glyphInset)};
}

void SourceIcon::paint(QPainter& painter, const QRectF& square, ClipKind kind, bool secret, const QIcon& appIcon,
                       Theme theme) {
    const Geometry shape = geometry(square);
    // Restored at the end, so the render hints, pen and brush set here stay out of the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (appIcon.isNull()) {
        KindBadge::paint(painter, shape.badge, kind, false, theme);
    } else {
        // The pixmap is asked for at the icon's size rounded up and at the device's pixel ratio, 1
        // without a device, so a dense screen gets enough pixels; the empty source rect draws all
        // of it.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        const QSize pixels(static_cast<int>(std::ceil(shape.icon.width())),
                           static_cast<int>(std::ceil(shape.icon.height())));
        painter.drawPixmap(shape.icon, appIcon.pixmap(pixels, ratio), QRectF());
    }
    // Ring, then disc, then padlock, each over the last; the card-coloured ring parts the badge
    // from the icon under it.
    if (secret) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.card());
        painter.drawEllipse(shape.corner);
        painter.setBrush(Theme::violet());
        painter.drawEllipse(shape.disc);
        RestGlyph::fill(painter, shape.glyph);
    }
    painter.restore();
}

SourceIcon::SourceIcon(AppIcons& icons, qreal size, QWidget* parent) : QWidget(parent), icons_(icons), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SourceIcon::setClip(const Clip& clip) {
    kind_ = clip.kind;
    secret_ = clip.isSecret();
    app_ = clip.source ? clip.source->bundleID : std::nullopt;
    update();
}

QSize SourceIcon::sizeHint() const {
    // The overhang is added so the badge reaching past the icon stays inside the widget: 34 + 3 =
    // 37.
    const int side = static_cast<int>(std::ceil(size_ + overhang));
    return {side, side};
}

void SourceIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn from the widget's top-left at size_, not over rect(), which includes the overhang.
    paint(painter, QRectF(0, 0, size_, size_), kind_, secret_, icons_.icon(app_), theme(this));
}

} // namespace mulvo::kit
