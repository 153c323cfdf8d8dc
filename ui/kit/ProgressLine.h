#pragma once
#include <QWidget>

namespace mulvo::kit {

class Tween;

// A 6-point capsule that fills in violet from the leading end for a fraction
// done, as wide as it is given. A new value eases the fill to its width.
class ProgressLine final : public QWidget {
public:
    static constexpr int thickness = 6;

    explicit ProgressLine(double value = 0, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);

    // The fill's width on a line `lineWidth` wide: the value clamped to 0..1
    // (anything not a number counts as 0) of the width, never under a 6-point
    // stub, even on a narrower line.
    static qreal fillWidth(qreal lineWidth, double value);

    QSize sizeHint() const override { return {120, thickness}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    Tween* fraction_;
};

} // namespace mulvo::kit
