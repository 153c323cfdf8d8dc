/*
 * Draws one shortcut key as a rounded rectangle with a corner radius of 6, and draws its 12-pixel
 * semibold text inside with TextLine, in the fill and ink the filled flag picks.
 */
#include "ui/kit/KeyCap.h"

#include <QPainter>

#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/TextLine.h"

namespace mulvo::kit {
namespace {
QFont capFont() { return Font::ui(12, QFont::DemiBold); }
} // namespace

KeyCap::KeyCap(const QString& text, bool filled, QWidget* parent) : QWidget(parent), text_(text), filled_(filled) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

// The cap is as large as its text plus padding of 8 and 3 pixels, so it grows with the label.
QSize KeyCap::sizeHint() const { return TextLine::padded(capFont(), text_, 8, 3); }

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme t = theme(this);
    // The filled colour is a static Theme colour, the same in both palettes, while the plain fill
    // and both text colours come from the widget's theme.
    painter.fillPath(Shapes::rounded(rect(), 6), filled_ ? Theme::inkViolet() : t.well());
    TextLine::paint(painter, rect(), capFont(), text_, filled_ ? t.onAccent() : t.ink());
}

} // namespace mulvo::kit
