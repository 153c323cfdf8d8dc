/*
 * Lays the in-use text and the masked key side by side. The in-use text is measured whole, the key
 * starts a gap after it, and the key is elided to whatever width is left. The height and the
 * baseline come from the larger ascent and descent of the two fonts, so both texts share one
 * baseline.
 */
#include "ui/kit/InUseLine.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MaskedText.h"

namespace mulvo::kit {
namespace {

// The line height is the larger of the two ascents plus the larger of the two descents.
qreal ascent() {
    return std::max(QFontMetricsF(InUseLine::inUseFont()).ascent(), QFontMetricsF(InUseLine::maskedFont()).ascent());
}

qreal descent() {
    return std::max(QFontMetricsF(InUseLine::inUseFont()).descent(), QFontMetricsF(InUseLine::maskedFont()).descent());
}

} // namespace

QFont InUseLine::inUseFont() { return Font::ui(12); }

QFont InUseLine::maskedFont() { return Font::mono(11.5); }

InUseLine::InUseLine(QString inUse, QString masked, QWidget* parent)
    : QWidget(parent),
      inUse_(std::move(inUse)),
      masked_(std::move(masked)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(inUse_);
}

QSize InUseLine::sizeHint() const { return sized(QFontMetricsF(maskedFont()).horizontalAdvance(masked_)); }

// At its narrowest the line keeps the in-use text whole and shrinks the key to what MaskedText
// gives for a width of zero.
QSize InUseLine::minimumSizeHint() const {
    return sized(QFontMetricsF(maskedFont()).horizontalAdvance(MaskedText::elided(masked_, 0, maskedFont())));
}

// The width left after the in-use text and the gap; it can be zero or negative when the widget is
// narrow.
QString InUseLine::shownMasked() const { return MaskedText::elided(masked_, width() - maskedLeft(), maskedFont()); }

qreal InUseLine::maskedLeft() const { return std::ceil(QFontMetricsF(inUseFont()).horizontalAdvance(inUse_)) + gap; }

QSize InUseLine::sized(qreal maskedWidth) const {
    return {static_cast<int>(std::ceil(maskedLeft() + maskedWidth)), static_cast<int>(std::ceil(ascent() + descent()))};
}

void InUseLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Theme t = theme(this);
    // Rounding the baseline to a whole pixel puts both texts on the same row of pixels.
    const qreal baseline = std::round(ascent());
    painter.setFont(inUseFont());
    painter.setPen(t.ink3());
    painter.drawText(QPointF(0, baseline), inUse_);
    painter.setFont(maskedFont());
    painter.setPen(t.mono());
    painter.drawText(QPointF(maskedLeft(), baseline), shownMasked());
}

} // namespace mulvo::kit
