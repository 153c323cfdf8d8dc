#pragma once
#include <QWidget>

namespace mulvo {

// The masked form of a hushed secret at rest: one line in the monospaced face,
// its middle giving way when it does not fit, over a violet rule.
class RestLine final : public QWidget {
public:
    static constexpr qreal spacing = 5;
    static constexpr qreal ruleHeight = 1.5;
    static QFont font();

    explicit RestLine(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The text as drawn at the present width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace mulvo
