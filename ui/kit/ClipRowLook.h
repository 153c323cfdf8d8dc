#pragma once
#include <QColor>
#include <QFont>

#include "app/Theme.h"
#include "ui/kit/ClipRecord.h"

// The measures, faces and colours of a clip row, shared by the list that
// paints the rows and the records that measure their texts once.
namespace mulvo::kit::ClipRowLook {

constexpr int padX = 16, padY = 12;
constexpr int iconSize = 34;
constexpr int spacing = 14;
// The text column starts after the padding, the icon and the spacing.
constexpr int column = padX + iconSize + spacing;
// Dividers start 2 further in than the text.
constexpr int dividerInset = column + 2;
constexpr int statusWidth = 110;
constexpr int lineSpacing = 4;    // between title, subline and extra
constexpr int sublineSpacing = 8; // between the items of the subline
constexpr int extraTop = 2;
constexpr int buttonSize = 28, buttonSpacing = 2;
constexpr qreal cardRadius = 16, pictureRadius = 8;
constexpr qreal pictureWidth = 220, pictureHeight = 110;
constexpr int revealedLines = 4;
constexpr int factsWidth = 440, factsTop = 4;
constexpr qreal hoverOpacity = 0.6;

QFont titleFont(ClipRecord::Style style);
QColor titleColour(ClipRecord::Style style, Theme theme);
QFont originFont();
QFont maskedFont();
QFont revealedFont();

} // namespace mulvo::kit::ClipRowLook
