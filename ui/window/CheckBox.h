#pragma once
#include <QRectF>

#include "app/Theme.h"

class QPainter;

namespace mulvo::window {

// The tick box of a finding row, painted by the row: 18 × 18 with corners of
// 5, violet with a white check when on, the card colour inside a ring of the
// control colour when off. `on` runs from 0 (off) to 1 (on), so that a change can fade.
struct CheckBox {
    static constexpr qreal side = 18;
    static constexpr qreal radius = 5;
    static constexpr qreal ring = 1.5;
    static constexpr qreal checkSize = 10;
    // The fade after a click.
    static constexpr int ms = 120;

    // The box with its top left corner at `at`.
    static void paint(QPainter& painter, QPointF at, qreal on, Theme theme);
};

} // namespace mulvo::window
