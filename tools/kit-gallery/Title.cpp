#include <QPainter>

#include "Sheet.h"
#include "ui/kit/Font.h"

namespace mulvo::gallery {

int title(QPainter& painter, Theme theme, int margin, const QString& text) {
    constexpr int top = 16;
    painter.setFont(kit::Font::serif(28, QFont::DemiBold));
    painter.setPen(theme.ink());
    painter.drawText(margin, top + 34, QStringLiteral("%1 · %2").arg(text, theme.dark ? "night" : "day"));
    return top + 56;
}

} // namespace mulvo::gallery
