#pragma once
#include <QWidget>

class QVBoxLayout;

namespace mulvo::kit {

// A raised surface that holds a column of content: the card fill behind it
// and a 1-point border over it, inside the card's edge, so that with no
// padding the border lies over the content's outer pixels. As wide as it is
// given, as high as its content.
class Card final : public QWidget {
public:
    static constexpr int defaultPadding = 18;
    static constexpr qreal radius = 16;

    explicit Card(int padding = defaultPadding, QWidget* parent = nullptr);

    // The column: spacing 0, margins of the padding. No layout alignment: Qt
    // would cut wrapped text in it to its one-line height.
    QVBoxLayout* content() const { return content_; }
    qreal cornerRadius() const { return radius_; }
    void setCornerRadius(qreal corner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QVBoxLayout* content_;
    QWidget* border_ = nullptr;
    qreal radius_ = radius;
};

} // namespace mulvo::kit
