/*
 * Paints a single line of text cut short with an ellipsis at the right, in the theme ink picked by
 * a Theme member pointer.
 */
#include "ui/menubar/CutLabel.h"

#include <QPainter>

#include "ui/kit/KitRoot.h"

namespace mulvo {

CutLabel::CutLabel(const QFont& font, Ink ink, QWidget* parent) : QWidget(parent), ink_(ink) {
    setFont(font);
    // An ignored width lets the layout give the label any width; the fixed height is one line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void CutLabel::setText(const QString& text) {
    // The same text again skips the repaint and the accessible name update.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    update();
}

QSize CutLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()}; }

QSize CutLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void CutLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The stored Theme accessor is called on the widget's current theme at each paint, so a theme
    // change shows at the next repaint.
    painter.setPen((kit::theme(this).*ink_)());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text_, Qt::ElideRight, width()));
}

} // namespace mulvo
