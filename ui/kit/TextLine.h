#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// One line of text placed by its capitals: their middle on the middle of the
// rect, so a label sits centred in a pill, segment, key cap or badge whatever
// the face's ascent and descent. Never wrapped.
namespace mulvo::kit::TextLine {

// Its box: the advance of the text by the font's ascent plus descent.
QSizeF size(const QFont& font, const QString& text);
// The size of that box with `horizontal` and `vertical` padding on each side,
// rounded up to whole pixels.
QSize padded(const QFont& font, const QString& text, qreal horizontal, qreal vertical);

// The baseline that centres capitals of `font` in rect.
qreal baseline(const QRectF& rect, const QFont& font);
// Draws `text` from rect's left edge on that baseline.
void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour);
// Draws the text centred across by its advance, on that baseline moved to a
// whole device pixel.
void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const QColor& colour);

} // namespace mulvo::kit::TextLine
