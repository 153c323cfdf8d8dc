#pragma once
#include <QAbstractButton>

namespace mulvo::kit {

class Tween;

// An on/off switch: a 38 × 22 capsule track with a 16-point knob that springs
// across on a click; a value set from outside shows at once. Accessibility
// reads it as a check box whose value is "On" or "Off". With the keyboard
// focus its ring turns ink2, since a switch has no hover look to show it.
class PillSwitch final : public QAbstractButton {
public:
    explicit PillSwitch(bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    Tween* knob_;
};

} // namespace mulvo::kit
