/*
 * Paints a one-pixel-high strip across the whole width in the theme's line colour, fixed in height
 * and stretching sideways.
 */
#include "ui/kit/Divider2.h"

#include <QPainter>

#include "ui/kit/KitRoot.h"

namespace mulvo::kit {

Divider2::Divider2(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider2::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), theme(this).line()); }

} // namespace mulvo::kit
