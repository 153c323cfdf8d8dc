#pragma once
#include <cstdlib>

#include <QImage>
#include <QWidget>

#include "app/Theme.h"
#include "ui/kit/FocusRing.h"

namespace mulvo::test {

// Pixels of the focus ring's colour in a picture of `widget`: many more with
// the ring drawn than without.
inline int ringPixels(QWidget& widget, Theme theme) {
    const QImage image = widget.grab().toImage();
    const QColor ring = kit::FocusRing::colour(theme);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                    std::abs(pixel.blue() - ring.blue()) <
                24)
                ++count;
        }
    return count;
}

} // namespace mulvo::test
