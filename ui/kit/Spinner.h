#pragma once
#include <QWidget>

class QVariantAnimation;

namespace mulvo::kit {

// An open circle that turns clockwise once every 0.75 s while it is shown,
// drawn in its palette's foreground (WindowText), the colour of the text
// where it is placed. Hidden, it stops, and costs nothing; shown again, it
// starts from 0°.
class Spinner final : public QWidget {
public:
    static constexpr qreal defaultSize = 12;

    explicit Spinner(qreal size = defaultSize, QWidget* parent = nullptr);

    qreal side() const { return size_; }
    // An eighth of the size, at least 1.4.
    static qreal stroke(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal size_;
    QVariantAnimation* turn_;
};

} // namespace mulvo::kit
