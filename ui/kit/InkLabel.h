#pragma once
#include <QLabel>

#include "app/Theme.h"

namespace mulvo::kit {

// Plain text in one of the theme's colours; it takes the colour of the new
// theme whenever its root's theme changes. It asks for the width of its text
// on one line and wraps only when given less.
class InkLabel : public QLabel {
public:
    using Ink = QColor (Theme::*)() const;

    InkLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyInk();

    Ink ink_;
};

} // namespace mulvo::kit
