/*
 * Paints one line of monospace text, elided to the widget's width through MaskedText, with a
 * translucent accent rule below it. The height comes from the font, spacing and rule height, and
 * the width is whatever the layout gives.
 */
#include "ui/menubar/RestLine.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/MaskedText.h"

namespace mulvo {

QFont RestLine::font() { return kit::Font::mono(12.5); }

RestLine::RestLine(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    // An Ignored horizontal policy lets the layout give any width, whatever the text needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

// Elided at each call for the current width, so a resize changes what is shown.
QString RestLine::shownText() const { return kit::MaskedText::elided(text_, width(), font()); }

QSize RestLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
            static_cast<int>(std::ceil(metrics.height() + spacing + ruleHeight))};
}

// A minimum width of zero keeps long text from widening the layout.
QSize RestLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void RestLine::paintEvent(QPaintEvent*) {
    const Theme t = kit::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(t.mono());
    painter.drawText(QPointF(0, metrics.ascent()), shownText());
    QColor rule = t.accentText();
    rule.setAlphaF(0.45f);
    // The rule spans the full width, spacing below the text line, at 45 percent opacity.
    painter.fillRect(QRectF(0, metrics.height() + spacing, width(), ruleHeight), rule);
}

} // namespace mulvo
