#pragma once
#include <QWidget>

namespace mulvo {
class UIState;
}

namespace mulvo::kit {
class Tween;
}

namespace mulvo::window {

// The window's one passing message: the UI state's toast on an ink capsule,
// centred across the parent 28 above its bottom edge. It slides up while
// fading in and down while fading out; every press goes through it to what
// lies below.
class ToastBar final : public QWidget {
public:
    static constexpr int ms = 200;
    static constexpr int above = 28;

    ToastBar(UIState& ui, QWidget* parent);

    // The text shown, kept while the bar leaves.
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    UIState& ui_;
    QString text_;
    kit::Tween* shown_;
};

} // namespace mulvo::window
