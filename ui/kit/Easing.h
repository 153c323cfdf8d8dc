#pragma once
#include <QEasingCurve>

// The curves of the kit's animations.
namespace mulvo::kit::Easing {

// Cubic Bézier (0, 0, 0.58, 1): quick at first, slowing to the end.
QEasingCurve easeOut();

// A damped spring let go from the start towards the end.
struct Spring {
    double response; // seconds: the period it would swing with undamped
    double damping;  // fraction of critical damping, below 1

    // Long enough to settle within a thousandth of its travel.
    int ms() const;
    // Where it is at `progress` of ms(); exactly at the end from 1 on.
    qreal at(qreal progress) const;
};

inline constexpr Spring standard{0.25, 0.8};

// The curve of `s` over s.ms().
template <Spring s = standard>
QEasingCurve spring() {
    QEasingCurve curve;
    curve.setCustomType([](qreal progress) { return s.at(progress); });
    return curve;
}

} // namespace mulvo::kit::Easing
