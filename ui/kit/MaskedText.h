#pragma once
#include <QWidget>

#include "app/Theme.h"

// The masked form of a secret on a small bordered field, in the monospaced
// face. When it does not fit, its middle gives way: both ends stay visible.
namespace mulvo::kit {

class MaskedText final : public QWidget {
public:
    static QFont font();
    // The field around the whole text.
    static QSizeF size(const QString& text);
    // `text` with its middle elided to fit `width`; its first and last
    // characters stay, however narrow the width.
    static QString elided(const QString& text, qreal width);
    // The same in another face.
    static QString elided(const QString& text, qreal width, const QFont& face);
    // The field filling rect, the text elided to its inner width.
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, Theme theme);

    explicit MaskedText(QString text = {}, QWidget* parent = nullptr);

    void setText(QString text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace mulvo::kit
