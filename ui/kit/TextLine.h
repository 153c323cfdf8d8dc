#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>

class QColor;
class QPainter;
class QRectF;

// One line of a label as the kit sets it in pills, segments and key caps.
namespace mulvo::kit::TextLine {

// Its box: the advance of the text by the font's ascent plus descent.
QSizeF size(const QFont& font, const QString& text);
// The size of that box with `horizontal` and `vertical` padding on each side,
// rounded up to whole pixels.
QSize padded(const QFont& font, const QString& text, qreal horizontal, qreal vertical);

// Draws the text centred in `rect`, never wrapped: across by its advance and
// down by its capital height, so that the capitals sit in the middle whatever
// the face's ascent and descent; the baseline on a whole device pixel.
void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, const QColor& colour);

} // namespace mulvo::kit::TextLine
