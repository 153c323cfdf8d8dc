#pragma once
#include <initializer_list>

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace mulvo::window {

// A dialog's card: its title in the display face over its body, exactly
// `width` wide and as tall as the body needs, on the window's background with
// a hairline border and no shadow. It takes every press on its area, so none
// reaches a backdrop below.
class ModalCard final : public QWidget {
public:
    static constexpr int defaultWidth = 460;
    static constexpr int padding = 28;
    static constexpr qreal radius = 22;

    // `body` may be null; the card takes it over.
    explicit ModalCard(const QString& title, QWidget* body = nullptr, int width = defaultWidth,
                       QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QLabel* title() const { return title_; }
    // The usual body of a question: a wrapping sentence in the interface
    // face, then the answers side by side at the trailing edge.
    void addSentence(const QString& sentence);
    void addAnswers(std::initializer_list<QWidget*> answers);
    // The column under the title, 16 apart.
    QVBoxLayout* content() const { return content_; }
    // Its width, and the height its body needs there.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* title_;
    QVBoxLayout* content_;
};

} // namespace mulvo::window
