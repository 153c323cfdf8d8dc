#pragma once
#include <QIcon>
#include <QImage>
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
    // The program's icon: the mark with the margin of an icon theme's
    // application icons, `side` pixels square, on a clear ground.
    static QImage icon(int side);
    static void paintIcon(QPainter& painter, int side);
    // The windows' icon: the installed theme's under the application id, else
    // the mark drawn here.
    static QIcon windowIcon();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal size_;
};

} // namespace mulvo::kit
