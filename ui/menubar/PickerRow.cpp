/*
 * Measures and paints one compact result row: a kind badge at the left, the title over a subline
 * of source and age, and a pin symbol at the right when the clip is pinned. Both text lines are
 * elided to the width left between badge and pin. The row height is the same for every clip, and
 * the list builds all its geometry from it.
 */
#include "ui/menubar/PickerRow.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/KindBadge.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Words.h"

namespace mulvo::PickerRow {
namespace {

QFont titleFont() { return kit::Font::ui(13.5); }
QFont sublineFont() { return kit::Font::ui(11.5); }
constexpr qreal lineGap = 1;

// The two text lines stacked with a one-pixel gap between them.
qreal textHeight() { return QFontMetricsF(titleFont()).height() + lineGap + QFontMetricsF(sublineFont()).height(); }

void line(QPainter& painter, const QFont& font, const QColor& colour, qreal x, qreal top, qreal width,
          const QString& text) {
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colour);
    // The baseline sits one ascent below top, so top is the line's upper edge; text too wide ends
    // in an ellipsis.
    painter.drawText(QPointF(x, top + metrics.ascent()), metrics.elidedText(text, Qt::ElideRight, width));
}

} // namespace

// The taller of the badge and the text block, plus vertical padding, rounded up to whole pixels.
int height() { return static_cast<int>(std::ceil(std::max(badgeSize, textHeight()) + 2 * padY)); }

QString subline(const Clip& clip, Date now) {
    QString age = QString::fromStdString(kit::Words::ago(clip.date, now));
    if (!clip.source) return age;
    return QString::fromStdString(clip.source->name) + QStringLiteral(" · ") + age;
}

void paint(QPainter& painter, const QRectF& rect, const Clip& clip, Theme t, Date now) {
    const QRectF inner = rect.adjusted(padX, padY, -padX, -padY);
    const qreal middle = inner.center().y();
    kit::KindBadge::paint(painter, QRectF(inner.left(), middle - badgeSize / 2, badgeSize, badgeSize), clip.kind,
                          clip.isSecret(), t);
    qreal right = inner.right();
    if (clip.pinned) {
        const qreal side = kit::Symbols::side(pinSize);
        kit::Symbols::paint(painter, QRectF(right - side, middle - side / 2, side, side), "pin.fill", pinSize,
                            QFont::Normal, t.ink3());
        // The pin takes its width from the right end, so the text stops before it.
        right -= side;
    }
    // The spacer before the pin keeps at least 6 pixels.
    const qreal left = inner.left() + badgeSize + spacing;
    // Floored at zero so a narrow row elides its text to nothing instead of getting a negative
    // width.
    const qreal width = std::max<qreal>(0, right - (clip.pinned ? 6 : 0) - left);
    // The text block is centred on the same line as the badge.
    const qreal top = middle - textHeight() / 2;
    line(painter, titleFont(), t.ink(), left, top, width, QString::fromStdString(clip.title()));
    line(painter, sublineFont(), t.ink3(), left, top + QFontMetricsF(titleFont()).height() + lineGap, width,
         subline(clip, now));
}

} // namespace mulvo::PickerRow
