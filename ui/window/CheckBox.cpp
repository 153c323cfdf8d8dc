/*
 * Paints the tick box at any amount `on` from 0 to 1: the fill blends from card to violet, the
 * ring fades out and the check fades in. For example, at 0.25 the ring keeps 75% of its alpha, and
 * at 1 it is skipped.
 */
#include "ui/window/CheckBox.h"

#include <QPainter>

#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Tween.h"

namespace mulvo::window {

void CheckBox::paint(QPainter& painter, QPointF at, qreal on, Theme theme) {
    const QRectF box(at, QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::Shapes::rounded(box, radius), kit::mix(theme.card(), Theme::inkViolet(), on));
    QColor ringColour = theme.control();
    ringColour.setAlphaF(static_cast<float>(ringColour.alphaF() * (1 - on)));
    if (ringColour.alpha() > 0) {
        // The pen is centred on the path, so insetting by half the ring keeps the stroke inside
        // the box, with the radius shrunk to stay concentric.
        const qreal inset = ring / 2;
        painter.setPen(QPen(ringColour, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(kit::Shapes::rounded(box.adjusted(inset, inset, -inset, -inset), radius - inset));
    }
    if (on > 0) {
        QColor check = Theme::onViolet();
        check.setAlphaF(static_cast<float>(on));
        kit::Symbols::paint(painter, box, "checkmark", checkSize, QFont::Bold, check);
    }
    painter.restore();
}

} // namespace mulvo::window
