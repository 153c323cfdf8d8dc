#pragma once
#include <QColor>
#include <QIcon>
#include <QImage>

namespace mulvo::Padlock {

// The tray's padlock at `pixels` square, in one colour on transparency:
// outlined while nothing is hushed, solid with the sign cut out while a hushed
// secret is on the clipboard.
QImage image(bool filled, int pixels, const QColor& color);
// The padlock at the sizes trays ask for, 16 to 48 pixels.
QIcon icon(bool filled, const QColor& color);

} // namespace mulvo::Padlock
