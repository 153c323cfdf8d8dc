#pragma once
#include <QFont>

// The only way views ask for a font, so that every text takes the same faces
// and the same fallbacks. Sizes are device-independent pixels, fixed: they do
// not follow the desktop's font size.
namespace mulvo::kit::Font {

// DM Sans: Medium for medium, SemiBold for semibold and anything heavier,
// Regular for the rest; the desktop's general font without it.
QFont ui(qreal size, QFont::Weight weight = QFont::Normal);
// Fraunces: Italic for any italic, SemiBold for semibold and bold, Regular for
// the rest (black included); the generic serif without it.
QFont serif(qreal size, QFont::Weight weight = QFont::Normal, bool italic = false);
// DejaVu Sans Mono, else the desktop's fixed font. Never shaped, so no
// ligature ever joins the characters of a key: it shows as typed.
QFont mono(qreal size, QFont::Weight weight = QFont::Normal);

} // namespace mulvo::kit::Font
