#include <QPainter>
#include <QWidget>

#include "Sheet.h"
#include "ui/kit/Font.h"
#include "ui/kit/KitRoot.h"

namespace mulvo::gallery {

int title(QPainter& painter, Theme theme, int margin, const QString& text) {
    constexpr int top = 16;
    painter.setFont(kit::Font::serif(28, QFont::DemiBold));
    painter.setPen(theme.ink());
    painter.drawText(margin, top + 34, QStringLiteral("%1 · %2").arg(text, theme.dark ? "night" : "day"));
    return top + 56;
}

int caption(QPainter& painter, Theme theme, int margin, int y, const QString& text) {
    painter.setFont(kit::Font::ui(11, QFont::DemiBold));
    painter.setPen(theme.ink3());
    painter.drawText(margin, y + 14, text.toUpper());
    return y + 26;
}

int paintWidget(QPainter& painter, Theme t, QWidget& widget, qreal x, int y, int boxWidth) {
    kit::KitRoot::set(widget, t);
    widget.resize(boxWidth, widget.hasHeightForWidth() ? widget.heightForWidth(boxWidth) : widget.sizeHint().height());
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    widget.render(&painter, QPoint(static_cast<int>(x), y), QRegion(), QWidget::DrawChildren);
    return widget.height();
}

} // namespace mulvo::gallery
