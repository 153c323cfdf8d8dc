#pragma once
#include <string>
#include <string_view>

#include "app/Theme.h"

#include "ui/kit/KitButton.h"

namespace mulvo::kit {

// A round, borderless button that carries only a symbol, with a hover disc
// under the pointer (or with the keyboard focus) and `label` as its tooltip
// and accessible name. Only the circle takes clicks.
class IconButton final : public KitButton {
public:
    static constexpr qreal defaultSize = 32;

    IconButton(std::string symbol, const QString& label, qreal size = defaultSize, QWidget* parent = nullptr);

    // The button's look in `square`, lit or not; for lists that paint their
    // buttons instead of holding them.
    static void paint(QPainter& painter, const QRectF& square, std::string_view symbol, bool lit, Theme theme);

    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    qreal focusRadius() const override { return height() / 2.0; }
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF square() const;

    std::string symbol_;
    qreal size_;
};

} // namespace mulvo::kit
