/*
 * Builds the group caption from the 11-pixel semibold interface font with 0.9 pixels added between
 * letters, upper-cases the text and draws it in the theme's third ink.
 */
#include "ui/kit/GroupLabel.h"

#include "ui/kit/Font.h"

namespace mulvo::kit {
namespace {

QFont captionFont() {
    QFont font = Font::ui(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    return font;
}

} // namespace

GroupLabel::GroupLabel(const QString& text, QWidget* parent)
    : InkLabel(text.toUpper(), captionFont(), &Theme::ink3, parent) {}

} // namespace mulvo::kit
