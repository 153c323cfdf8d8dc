#include "ui/kit/Easing.h"

#include <cmath>
#include <numbers>

#include <QPointF>

namespace mulvo::kit::Easing {
namespace {

double omega(const Spring& s) { return 2 * std::numbers::pi / s.response; }
double decay(const Spring& s) { return s.damping * omega(s); }

} // namespace

QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The envelope of the swing falls below a thousandth of the travel; rounded
// up to whole tens of milliseconds.
int Spring::ms() const { return static_cast<int>(std::ceil(std::log(1000.0) / decay(*this) * 100)) * 10; }

// The step response of an underdamped oscillator.
qreal Spring::at(qreal progress) const {
    if (progress >= 1) return 1;
    const double ringing = omega(*this) * std::sqrt(1 - damping * damping);
    const double t = progress * ms() / 1000.0;
    return 1 - std::exp(-decay(*this) * t) * (std::cos(ringing * t) + decay(*this) / ringing * std::sin(ringing * t));
}

} // namespace mulvo::kit::Easing
