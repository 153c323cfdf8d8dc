#include "ui/kit/PillSwitch.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QPainter>

#include "ui/kit/Easing.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/OutlinedCapsule.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Tween.h"

namespace mulvo::kit {
namespace {

constexpr qreal inset = 3, knobSide = 16, travel = 38 - knobSide - 2 * inset;

// A check box to assistive tools, its value in words.
class SwitchAccessible final : public QAccessibleWidget {
public:
    explicit SwitchAccessible(PillSwitch* widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return button()->isChecked() ? QStringLiteral("On") : QStringLiteral("Off");
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << toggleAction(); }

    void doAction(const QString& name) override {
        if (name == toggleAction() || name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    PillSwitch* button() const { return static_cast<PillSwitch*>(widget()); }
};

QAccessibleInterface* accessibleSwitch(const QString&, QObject* object) {
    auto* pillSwitch = dynamic_cast<PillSwitch*>(object);
    return pillSwitch ? new SwitchAccessible(pillSwitch) : nullptr;
}

} // namespace

PillSwitch::PillSwitch(bool on, QWidget* parent)
    : KitButton(parent),
      knob_(new Tween(*this, "knob", Easing::standard.ms(), Easing::spring(), on ? 1 : 0)) {
    static const bool installed = (QAccessible::installFactory(&accessibleSwitch), true);
    (void)installed;
    setCheckable(true);
    setChecked(on);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(sizeHint());
}

void PillSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A switch that cannot be used fades: its row says why.
    if (!isEnabled()) painter.setOpacity(disabledOpacity);
    const Theme t = theme(this);
    // The knob may overshoot a little on its spring; the colours do not.
    const qreal position = knob_->value(), on = std::clamp(position, 0.0, 1.0);
    const QColor track = mix(t.well(), Theme::violet(), on);
    paintOutlinedCapsule(painter, rect(), track, mix(t.control(), Theme::violet(), on), 1);
    painter.setPen(Qt::NoPen);
    // Off, the knob and the ring carry the control colour, which stands out
    // from the track and from the row in both palettes.
    painter.setBrush(mix(t.control(), Theme::onViolet(), on));
    painter.drawEllipse(QRectF(inset + travel * position, inset, knobSide, knobSide));
}

bool PillSwitch::hitButton(const QPoint& pos) const { return Shapes::capsule(rect()).contains(pos); }

void PillSwitch::nextCheckState() {
    KitButton::nextCheckState();
    knob_->moveTo(isChecked() ? 1 : 0);
}

void PillSwitch::checkStateSet() { knob_->jumpTo(isChecked() ? 1 : 0); }

} // namespace mulvo::kit
