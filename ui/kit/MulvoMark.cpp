/*
 * Draws the mark, a violet rounded square carrying the hinted glyph in cream. The widget, other
 * components' painters and the program's icon all draw it through paint. paint centres the square,
 * snaps it to whole device pixels and draws it. paintIcon and icon add an icon's margin around it,
 * and windowIcon bundles seven drawn sizes as the fallback for the icon theme's entry.
 */
#include "ui/kit/MulvoMark.h"

#include <cmath>

#include <QPainter>

#include "app/Theme.h"
#include "platform/ApplicationID.h"
#include "ui/kit/RestGlyph.h"
#include "ui/kit/Shapes.h"

namespace mulvo::kit {

MulvoMark::MulvoMark(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QSize MulvoMark::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void MulvoMark::paint(QPainter& painter, const QRectF& rect, qreal size) {
    if (size <= 0) return;
    // The glyph is hinted in device pixels, where its small cut-outs are drawn.
    const QTransform toDevice = painter.deviceTransform();
    // The square is placed in device space with its top-left corner rounded to whole pixels, so
    // the glyph's hinted edges fall on pixel boundaries. Both paths are mapped back by the
    // inverse, so the painter's own transform still applies exactly once.
    QRectF square = toDevice.mapRect(QRectF(rect.center() - QPointF(size, size) / 2, QSizeF(size, size)));
    square.moveTopLeft(QPointF(std::round(square.left()), std::round(square.top())));
    const QTransform fromDevice = toDevice.inverted();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The corner radius is 22.5% of the side.
    painter.fillPath(fromDevice.map(Shapes::rounded(square, 0.225 * square.width())), Theme::violet());
    painter.fillPath(fromDevice.map(RestGlyph::hintedPath(square)), Theme::cream());
    painter.restore();
}

void MulvoMark::paintIcon(QPainter& painter, int side) {
    // The margin is side / 16, rounded to the nearest pixel: 16 gives 1, 48 gives 3, and 256 gives
    // (256 + 8) / 16 = 16.
    const int margin = (side + 8) / 16;
    paint(painter, QRectF(0, 0, side, side), side - 2 * margin);
}

QImage MulvoMark::icon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, side);
    return image;
}

QIcon MulvoMark::windowIcon() {
    QIcon drawn;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) drawn.addPixmap(QPixmap::fromImage(icon(side)));
    // QIcon::fromTheme returns the drawn icon when the theme has none under the application id.
    return QIcon::fromTheme(QString::fromUtf8(applicationID.data(), static_cast<qsizetype>(applicationID.size())),
                            drawn);
}

void MulvoMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), size_);
}

} // namespace mulvo::kit
