#pragma once
#include <string>

#include <QAbstractButton>

namespace mulvo::kit {

// A round, borderless button that carries only a symbol, with a hover disc
// under the pointer (or with the keyboard focus) and `label` as its tooltip
// and accessible name. Only the circle takes clicks.
class IconButton final : public QAbstractButton {
public:
    static constexpr qreal defaultSize = 32;

    IconButton(std::string symbol, const QString& label, qreal size = defaultSize, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF square() const;

    std::string symbol_;
    qreal size_;
    bool pointerOver_ = false;
};

} // namespace mulvo::kit
