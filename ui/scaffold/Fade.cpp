/*
 * Drives a widget's opacity through a graphics opacity effect fed by a tween. Each tween value,
 * and the end, goes through apply(), which sets the opacity, calls step and hides the widget once
 * it has faded fully out.
 */
#include "ui/scaffold/Fade.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include "ui/kit/Easing.h"
#include "ui/kit/Tween.h"

namespace mulvo::window {

Fade::Fade(QWidget& widget, const char* name, int ms)
    : QObject(&widget),
      widget_(widget),
      effect_(new QGraphicsOpacityEffect(&widget)),
      tween_(new kit::Tween(widget, name, ms, kit::Easing::easeOut())) {
    widget.setGraphicsEffect(effect_);
    connect(tween_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toReal()); });
    connect(tween_, &QAbstractAnimation::finished, this, [this] { apply(tween_->target()); });
    // Starts transparent and hidden, so the first setShown(true) fades in from nothing.
    apply(0);
    widget.hide();
}

void Fade::setShown(bool shown, bool animate) {
    const qreal target = shown ? 1 : 0;
    if (shown) {
        widget_.show();
        widget_.raise();
    }
    if (animate) {
        tween_->moveTo(target);
    } else {
        tween_->jumpTo(target);
        apply(target);
    }
}

qreal Fade::value() const { return tween_->value(); }

void Fade::apply(qreal value) {
    effect_->setOpacity(value);
    // At rest the widget draws straight to the window, crisp.
    effect_->setEnabled(value < 1);
    if (step) step(value);
    // Hides only when the fade is also headed for 0, so the 0 at the start of a fade-in leaves it
    // shown.
    if (value <= 0 && tween_->target() <= 0) widget_.hide();
}

} // namespace mulvo::window
