/*
 * Gives each row style its title face and colour, and gives the faces of the origin, masked and
 * revealed text. Link, image and file titles share one medium-weight face; only link titles take
 * the accent colour.
 */
#include "ui/kit/ClipRowLook.h"

#include "ui/kit/Font.h"

namespace mulvo::kit::ClipRowLook {

QFont titleFont(ClipRecord::Style style) {
    switch (style) {
    case ClipRecord::Style::secret: return Font::ui(14, QFont::DemiBold);
    case ClipRecord::Style::text: return Font::ui(14);
    case ClipRecord::Style::link:
    case ClipRecord::Style::image:
    case ClipRecord::Style::file: break;
    }
    return Font::ui(14, QFont::Medium);
}

QColor titleColour(ClipRecord::Style style, Theme theme) {
    return style == ClipRecord::Style::link ? theme.accentText() : theme.ink();
}

QFont originFont() { return Font::ui(12); }
QFont maskedFont() { return Font::mono(11.5); }
QFont revealedFont() { return Font::mono(12); }

} // namespace mulvo::kit::ClipRowLook
