/*
 * Maps a style's kind to its label, fill and ring colours for a theme and hover state, and its
 * size to the label font.
 */
#include "ui/kit/PillButtonStyle.h"

#include "ui/kit/Font.h"

namespace mulvo::kit {

PillButtonStyle::Look PillButtonStyle::look(Theme t, bool pointerOver) const {
    switch (kind) {
    case Kind::primary: {
        const QColor fill = pointerOver ? Theme::inkVioletHover() : Theme::inkViolet();
        // Primary rings in its fill colour, so the ring blends into the fill.
        return {t.onAccent(), fill, fill};
    }
    case Kind::secondary: return {t.ink(), pointerOver ? t.hover() : t.card(), t.line2()};
    case Kind::quiet:
    case Kind::danger: {
        const QColor fill = pointerOver ? t.hover() : QColor(Qt::transparent);
        return {kind == Kind::quiet ? t.ink() : t.danger(), fill, fill};
    }
    }
    // Reached only for a kind outside the four listed, and returns default-constructed colours.
    return {};
}

QFont PillButtonStyle::font() const { return Font::ui(small ? 12 : 13.5, QFont::DemiBold); }

} // namespace mulvo::kit
