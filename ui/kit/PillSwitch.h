#pragma once
#include "ui/kit/KitButton.h"

namespace mulvo::kit {

class Tween;

// An on/off switch: a 38 × 22 capsule track with a 16-point knob that springs
// across on a click; a value set from outside shows at once. Accessibility
// reads it as a check box whose value is "On" or "Off". Off, its ring and
// knob are in the control colour; the keyboard focus draws the kit's ring.
class PillSwitch final : public KitButton {
public:
    static constexpr qreal disabledOpacity = 0.45;

    explicit PillSwitch(bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    qreal focusRadius() const override { return height() / 2.0; }
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    Tween* knob_;
};

} // namespace mulvo::kit
