#include "ui/kit/Foreground.h"

#include <QWidget>

namespace mulvo::kit {

void setForeground(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, colour);
    // Unchanged, it sends no change event, so it may run on every change.
    widget.setPalette(palette);
}

} // namespace mulvo::kit
