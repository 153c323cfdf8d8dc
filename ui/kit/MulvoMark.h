#pragma once
#include <QWidget>

// The product mark: the cream padlock on a violet square, the same in both
// modes. It tells accessibility nothing: no name, no focus.
namespace mulvo::kit {

class MulvoMark final : public QWidget {
public:
    static constexpr qreal defaultSize = 34;

    explicit MulvoMark(qreal size = defaultSize, QWidget* parent = nullptr);

    qreal markSize() const { return size_; }
    QSize sizeHint() const override;

    // The mark at `size` square, centred in `rect`; for components that draw
    // it themselves.
    static void paint(QPainter& painter, const QRectF& rect, qreal size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};

} // namespace mulvo::kit
