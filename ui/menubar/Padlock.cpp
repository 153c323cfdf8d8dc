/*
 * Draws the tray padlock in one colour on a 64-unit grid that is scaled to the requested pixel
 * size. The shackle is a stroked path shared by both looks. The solid look fills the body with the
 * sign left as a hole, and the outlined look strokes a rim and fills the sign. icon() renders
 * image() once per tray size.
 */
#include "ui/menubar/Padlock.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mulvo::Padlock {
namespace {

// Drawn on a 64-unit grid.
constexpr qreal grid = 64;

// A rounded bar over a block, lying wholly inside both bodies, so the solid body can cut it out.
QPainterPath sign() {
    QPainterPath path;
    path.addRoundedRect(QRectF(18, 38, 28, 4.5), 2.25, 2.25);
    path.addRect(QRectF(24, 42.5, 16, 8.5));
    return path;
}

} // namespace

QImage image(bool filled, int pixels, const QColor& color) {
    QImage canvas(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 32 pixels the factor is 0.5, so the 7-unit shackle pen draws 3.5 pixels wide.
    painter.scale(pixels / grid, pixels / grid);

    QPainterPath shackle(QPointF(18, 27));
    shackle.lineTo(18, 18);
    shackle.arcTo(QRectF(18, 4, 28, 28), 180, -180); // over the top, through (32, 4)
    shackle.lineTo(46, 27);
    // Flat caps end the legs at y 27, just below the body's top edge at 26, so no cap shows past
    // the body.
    painter.strokePath(shackle, QPen(color, 7, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    if (filled) {
        QPainterPath body;
        body.addRoundedRect(QRectF(8, 26, 48, 36), 9, 9);
        // The sign sits inside the body, so odd-even filling leaves it unpainted and the
        // background shows through.
        body.addPath(sign().toReversed());
        body.setFillRule(Qt::OddEvenFill);
        painter.fillPath(body, color);
    } else {
        QPainterPath rim;
        rim.addRoundedRect(QRectF(11, 29, 42, 30), 6.5, 6.5);
        painter.strokePath(rim, QPen(color, 6));
        painter.fillPath(sign(), color);
    }
    return canvas;
}

QIcon icon(bool filled, const QColor& color) {
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48}) icon.addPixmap(QPixmap::fromImage(image(filled, pixels, color)));
    return icon;
}

} // namespace mulvo::Padlock
