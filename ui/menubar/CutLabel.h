#pragma once
#include <QWidget>

#include "app/Theme.h"

namespace mulvo {

// A line of text cut at the end where it is too long: kind, app and clip
// names never push a card wider or taller. Drawn in one of the theme's inks.
class CutLabel final : public QWidget {
public:
    using Ink = QColor (Theme::*)() const;

    CutLabel(const QFont& font, Ink ink, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ink ink_;
    QString text_;
};

} // namespace mulvo
