#pragma once
#include <QPainterPath>

#include "app/Theme.h"

class QPainter;

namespace mulvo::kit {

// The keyboard focus of a control: a ring of the accent text colour along
// the control's edge, with a line of the window's background inside it, so
// that it stands out from the surface around the control and from the
// control's own fill, whatever they are, in both palettes.
struct FocusRing {
    static constexpr qreal width = 2;
    static constexpr qreal gap = 1.5;
    // The corners of a row's ring in a list.
    static constexpr qreal rowRadius = 8;

    static QColor colour(Theme theme) { return theme.accentText(); }
    // Along the inside of `rect`, the control's whole outline, whose corners
    // have `radius`.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, Theme theme);
};

} // namespace mulvo::kit
