#pragma once
#include <vector>

#include <QString>

#include "app/Theme.h"

class QPainter;
class QWidget;

namespace mulvo::gallery {

// One picture of the kit. `paint` draws it in `theme` from the top left,
// `width` wide, and answers the height it used.
struct Sheet {
    QString name;
    int width;
    int (*paint)(QPainter& painter, Theme theme);
};

// A text colour on a fill it is used on, for contrast.txt.
struct ColourPair {
    QString text, fill;
    QColor (*textColour)(Theme);
    QColor (*fillColour)(Theme);
    // Large glyphs and marks need 3:1, text 4.5:1.
    bool graphic = false;
};

std::vector<Sheet> sheets();
// Every control of the kit in its states.
Sheet controlsSheet();
// The sheet's title with its mode, "Labels · night", at the top left;
// answers where the sheet goes on below it.
int title(QPainter& painter, Theme theme, int margin, const QString& text);
// A small capitalised caption at (margin, y); answers where the sheet goes on.
int caption(QPainter& painter, Theme theme, int margin, int y, const QString& text);
// `widget` drawn into the sheet at (x, y) with the sheet's theme, `boxWidth`
// wide; answers its height.
int paintWidget(QPainter& painter, Theme t, QWidget& widget, qreal x, int y, int boxWidth);
// The key change buttons and the old-keys section.
Sheet keysSheet();
// The labels of a clip: chips, masked text, badges, source icons, token facts.
Sheet labelsSheet();
// A clip list of every kind of clip and state of a secret, wide and narrow.
Sheet clipListSheet();
std::vector<ColourPair> colourPairs();

} // namespace mulvo::gallery
