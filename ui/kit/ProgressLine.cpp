/*
 * Paints a capsule track in the theme's well colour with a violet capsule fill over it. The fill's
 * width follows a tween eased toward the clamped value, while value_ keeps the raw value as given.
 */
#include "ui/kit/ProgressLine.h"

#include <algorithm>

#include <QPainter>

#include "ui/kit/Easing.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Tween.h"

namespace mulvo::kit {
namespace {

constexpr int easeMs = 200;

double fraction(double value) {
    // The negated test also sends NaN to 0, because every comparison with NaN is false. Zero and
    // negative values give 0 as well.
    if (!(value > 0)) return 0; // NaN too
    // Values above 1 are capped, so 1.7 gives 1.
    return std::min(value, 1.0);
}

} // namespace

ProgressLine::ProgressLine(double value, QWidget* parent)
    : QWidget(parent),
      value_(value),
      fraction_(new Tween(*this, "fill", easeMs, Easing::easeOut(), fraction(value))) {
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(double value) {
    value_ = value;
    fraction_->moveTo(fraction(value));
}

qreal ProgressLine::fillWidth(qreal lineWidth, double value) {
    return std::max<qreal>(thickness, lineWidth * fraction(value));
}

void ProgressLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::capsule(rect()), theme(this).well());
    const qreal fill = std::max<qreal>(thickness, width() * fraction_->value());
    painter.fillPath(Shapes::capsule(QRectF(0, 0, fill, thickness)), Theme::violet());
}

} // namespace mulvo::kit
