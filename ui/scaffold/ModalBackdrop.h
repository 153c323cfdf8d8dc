#pragma once
#include <functional>

#include <QWidget>

namespace mulvo::window {

// The dimming under a dialog: black at 0.28 over all it is given. A press on
// it calls `dismiss`, once per press.
class ModalBackdrop final : public QWidget {
public:
    static constexpr qreal opacity = 0.28;

    explicit ModalBackdrop(std::function<void()> dismiss, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> dismiss_;
};

} // namespace mulvo::window
