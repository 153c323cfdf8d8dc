#pragma once
#include <QEasingCurve>

// The curves of the kit's animations.
namespace mulvo::kit::Easing {

// Cubic Bézier (0, 0, 0.58, 1): quick at first, slowing to the end.
QEasingCurve easeOut();

// A damped spring (response 0.25 s, damping fraction 0.8) let go from the
// start towards the end, over springMs; it ends exactly at the end.
QEasingCurve spring();
// Long enough for the spring to settle within a thousandth of its travel.
inline constexpr int springMs = 350;

} // namespace mulvo::kit::Easing
