/*
 * A proxy over Qt's Fusion style that changes only the scroll bar; every other control, metric and
 * hint goes to Fusion unchanged. pixelMetric sets the bar's width and the handle's least length.
 * subControlRect lays the handle and the two page areas along the whole bar, with no arrows.
 * drawComplexControl asks subControlRect for the handle and paints only that, as a capsule
 * narrowed to handleWidth in the colours of the widget's theme.
 */
#include "ui/kit/KitStyle.h"

#include <algorithm>

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/kit/KitRoot.h"
#include "ui/kit/Shapes.h"

namespace mulvo::kit {

// The proxy takes ownership of the Fusion style it is given as its base.
KitStyle::KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return barWidth;
    case PM_ScrollBarSliderMin: return handleMinimum;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    // A press beside the handle moves the view to that place, as on most desktops.
    if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect whole = bar->rect;
    const bool across = bar->orientation == Qt::Horizontal;
    const int length = across ? whole.width() : whole.height();
    // The handle's share of the bar is the page's share of everything scrollable. For example, a
    // 200-pixel bar over 0..300 with a page step of 100 gives 200 * 100 / 400 = 50 pixels. The
    // product is taken in 64 bits so a long bar times a large page step cannot overflow. With
    // nothing to scroll, the handle fills the bar.
    const int range = bar->maximum - bar->minimum;
    int handle =
        range > 0 ? static_cast<int>(static_cast<qint64>(length) * bar->pageStep / (range + bar->pageStep)) : length;
    // The handle is never shorter than handleMinimum unless the bar itself is. A 20-pixel bar
    // gives min(32, 20) = 20, so the handle is the whole bar.
    handle = std::clamp(handle, std::min(handleMinimum, length), length);
    // The handle travels over the bar's length less its own. With 150 pixels of travel over
    // 0..300, position 150 starts it at 75. upsideDown reverses the direction.
    const int start =
        sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
    // Builds a rectangle along the bar's axis that keeps the bar's full thickness across it.
    const auto span = [&](int from, int size) {
        return across ? QRect(whole.x() + from, whole.y(), size, whole.height())
                      : QRect(whole.x(), whole.y() + from, whole.width(), size);
    };
    switch (sub) {
    case SC_ScrollBarGroove: return whole;
    case SC_ScrollBarSlider: return span(start, handle);
    // The page areas are what lies before and after the handle, so together with the handle they
    // cover the bar exactly.
    case SC_ScrollBarSubPage: return span(0, start);
    case SC_ScrollBarAddPage: return span(start + handle, length - start - handle);
    // No arrows: the handle and the pages take the whole bar.
    default: return {};
    }
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A bar with nothing to scroll draws nothing at all, not even its handle.
    if (bar->maximum <= bar->minimum) return;
    const Theme t = theme(widget);
    // The handle is lit while the pointer is over the bar or while it is being pressed.
    const bool lit = (bar->state & State_MouseOver) != 0 || (bar->state & State_Sunken) != 0;
    QRectF handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // The handle is narrowed equally on both sides across the bar: (10 - 6) / 2 = 2 pixels each.
    const qreal inset = (barWidth - handleWidth) / 2.0;
    handle = bar->orientation == Qt::Horizontal ? handle.adjusted(0, inset, 0, -inset)
                                                : handle.adjusted(inset, 0, -inset, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(Shapes::capsule(handle), lit ? t.ink3() : t.control());
    painter->restore();
}

} // namespace mulvo::kit
