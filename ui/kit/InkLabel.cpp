/*
 * A QLabel that keeps its text plain and wrapping, reports its one-line width as its preferred
 * size, and sets its palette from a Theme colour getter.
 */
#include "ui/kit/InkLabel.h"

#include <QEvent>
#include <QFontMetrics>

#include "ui/kit/Foreground.h"
#include "ui/kit/KitRoot.h"

namespace mulvo::kit {

InkLabel::InkLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent) : QLabel(parent), ink_(ink) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setWordWrap(true);
    applyInk();
}

QSize InkLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // A pixel more against the rounding of fractional advances.
    const int oneLine =
        fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, text()).width() + 1 + margins.left() + margins.right();
    // At the one-line width the text fits, so the height is that of a single line.
    return {oneLine, heightForWidth(oneLine)};
}

void InkLabel::changeEvent(QEvent* event) {
    // The colour is set again on a palette change and on reparenting, since theme(this) can then
    // come from a different root. Setting an unchanged palette sends no change event, so this does
    // not loop.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyInk();
    QLabel::changeEvent(event);
}

void InkLabel::applyInk() { setForeground(*this, (theme(this).*ink_)()); }

} // namespace mulvo::kit
