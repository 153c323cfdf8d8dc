#include "ui/kit/Easing.h"

#include <cmath>
#include <numbers>

#include <QPointF>

namespace mulvo::kit::Easing {
namespace {

constexpr double response = 0.25, damping = 0.8;

// The step response of an underdamped oscillator whose undamped period is
// `response`, at `progress` of springMs.
qreal springAt(qreal progress) {
    if (progress >= 1) return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double decay = damping * omega, ringing = omega * std::sqrt(1 - damping * damping);
    const double t = progress * springMs / 1000.0;
    return 1 - std::exp(-decay * t) * (std::cos(ringing * t) + decay / ringing * std::sin(ringing * t));
}

} // namespace

QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve spring() {
    QEasingCurve curve;
    curve.setCustomType(&springAt);
    return curve;
}

} // namespace mulvo::kit::Easing
