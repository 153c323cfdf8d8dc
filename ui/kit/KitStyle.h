#pragma once
#include <QProxyStyle>

namespace mulvo::kit {

// Qt's Fusion style with the kit's scroll bars: thin, with no arrows or
// groove, only a capsule handle in the control colour of the widget's theme
// that darkens under the pointer. The program sets it for the whole
// application, so the window's, the picker's and the sheets' scroll bars
// look alike in both palettes.
class KitStyle final : public QProxyStyle {
public:
    static constexpr int barWidth = 10;
    static constexpr int handleWidth = 6;
    static constexpr int handleMinimum = 32;

    KitStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace mulvo::kit
