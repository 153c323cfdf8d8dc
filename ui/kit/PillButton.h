#pragma once

#include "ui/kit/KitButton.h"
#include "ui/kit/PillButtonStyle.h"

namespace mulvo::kit {

class Tween;

// A text button in a pill: a short label on an outlined capsule, its fill
// fading to the hover fill under the pointer or with the keyboard focus. Only the capsule takes clicks; pressed, the
// pill shrinks to 97 % about its centre; disabled, all of it shows at 45 %.
// Always as large as its label, never wrapped or cut.
class PillButton final : public KitButton {
public:
    explicit PillButton(const QString& text, PillButtonStyle style = {}, QWidget* parent = nullptr);
    // A pill around a label widget (a busy label): the pill lays it out and
    // gives it its font and label colour; clicks on it reach the pill. The
    // pill's text is not drawn then: set it to name the pill to accessibility.
    explicit PillButton(QWidget* label, PillButtonStyle style = {}, QWidget* parent = nullptr);

    PillButtonStyle pillStyle() const { return style_; }
    void setPillStyle(PillButtonStyle style);
    QWidget* labelWidget() const { return label_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    qreal focusRadius() const override { return height() / 2.0; }
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;
    void litChanged() override;

private:
    PillButton(PillButtonStyle style, QWidget* parent);
    void dressLabel();

    PillButtonStyle style_;
    QWidget* label_ = nullptr;
    Tween* hover_;
};

} // namespace mulvo::kit
