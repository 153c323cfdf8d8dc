#pragma once
#include <QColor>
#include <QEasingCurve>
#include <QVariantAnimation>

class QWidget;

namespace mulvo::kit {

// A number a widget draws from, moved to a new target over time or at once;
// each step repaints the widget. Child of the widget, named for tests and
// the gallery, which move it to its end rather than wait.
class Tween final : public QVariantAnimation {
public:
    Tween(QWidget& widget, const char* name, int ms, const QEasingCurve& curve, qreal start = 0);

    // Where it is now: the target once the move is over.
    qreal value() const;
    qreal target() const { return target_; }

    // From where it is now, over the duration. A move to the current target
    // changes nothing.
    void moveTo(qreal target);
    // At once, stopping any move.
    void jumpTo(qreal target);

private:
    qreal target_;
};

// Moves every tween at or below `root` to its end at once: for pictures and
// tests, which look at where a move ends rather than wait for it.
void finishTweens(QObject& root);

// `from` blended towards `to` by `amount` (0 to 1), alpha included.
QColor mix(const QColor& from, const QColor& to, qreal amount);

} // namespace mulvo::kit
