#pragma once
#include <QWidget>

namespace mulvo::kit {

// A hairline between rows: 1 pixel high in the line colour, as wide as it is
// given.
class Divider2 final : public QWidget {
public:
    explicit Divider2(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mulvo::kit
