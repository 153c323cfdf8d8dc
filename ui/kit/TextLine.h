#pragma once
#include <QFont>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// One line of text placed by its capitals: their middle on the middle of the
// rect, so a label sits centred in a capsule or badge whatever the face's
// ascent and descent.
namespace mulvo::kit::TextLine {

// The baseline that centres capitals of `font` in rect.
qreal baseline(const QRectF& rect, const QFont& font);
// Draws `text` from rect's left edge on that baseline.
void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour);

} // namespace mulvo::kit::TextLine
