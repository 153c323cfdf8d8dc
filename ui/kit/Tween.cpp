/*
 * Tween is an animation owned by a widget that keeps the last target it was sent to. While it
 * runs, its value is the animation's current value; otherwise its value is the target. Every step
 * repaints the widget. mix blends two colours premultiplied by their alpha.
 */
#include "ui/kit/Tween.h"

#include <algorithm>

#include <QWidget>

namespace mulvo::kit {

Tween::Tween(QWidget& widget, const char* name, int ms, const QEasingCurve& curve, qreal start)
    : QVariantAnimation(&widget),
      target_(start) {
    setObjectName(QString::fromLatin1(name));
    setDuration(ms);
    setEasingCurve(curve);
    connect(this, &QVariantAnimation::valueChanged, &widget, qOverload<>(&QWidget::update));
}

qreal Tween::value() const { return state() == Running ? currentValue().toReal() : target_; }

void Tween::moveTo(qreal target) {
    // A repeated call during a move leaves that move running instead of restarting it.
    if (target == target_) return;
    // The value is read before stop(), so a move that interrupts another starts from where the
    // number was.
    const qreal from = value();
    stop();
    target_ = target;
    setStartValue(from);
    setEndValue(target);
    start();
}

void Tween::jumpTo(qreal target) {
    stop();
    target_ = target;
    if (auto* widget = qobject_cast<QWidget*>(parent())) widget->update();
}

void finishTweens(QObject& root) {
    for (auto* tween : root.findChildren<QVariantAnimation*>())
        if (dynamic_cast<Tween*>(tween) && tween->state() == QAbstractAnimation::Running)
            tween->setCurrentTime(tween->totalDuration());
}

QColor mix(const QColor& from, const QColor& to, qreal amount) {
    // Premultiplied, so that a clear end fades without darkening the other.
    const qreal t = std::clamp(amount, 0.0, 1.0);
    const qreal alpha = from.alphaF() + (to.alphaF() - from.alphaF()) * t;
    // A zero alpha returns early, which also keeps the division below from dividing by zero.
    if (alpha <= 0) return QColor(Qt::transparent);
    // For example, from opaque red to clear at t = 0.5: alpha is 0.5 and red is (1 - 0.5) / 0.5 =
    // 1, so the colour stays red while it fades.
    auto channel = [&](qreal a, qreal b) {
        return static_cast<float>((a * from.alphaF() + (b * to.alphaF() - a * from.alphaF()) * t) / alpha);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), static_cast<float>(alpha));
}

} // namespace mulvo::kit
