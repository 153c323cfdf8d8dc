#pragma once
#include <vector>

#include <QString>

#include "app/Theme.h"

class QPainter;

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
Sheet controlsSheet();
std::vector<ColourPair> colourPairs();

} // namespace mulvo::gallery
