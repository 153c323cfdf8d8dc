#include "ui/menubar/Padlock.h"

#include <gtest/gtest.h>

namespace mulvo {
namespace {

// Alpha at a point of the 64-unit grid.
int alphaAt(const QImage& image, double x, double y) {
    const double unit = image.width() / 64.0;
    return qAlpha(image.pixel(static_cast<int>(x * unit), static_cast<int>(y * unit)));
}

TEST(PadlockTest, FilledCutsTheSignOutOfASolidBody) {
    const QImage outline = Padlock::image(false, 64, Qt::black);
    const QImage filled = Padlock::image(true, 64, Qt::black);
    struct Point {
        double x, y;
        bool inOutline, inFilled;
    };
    const Point points[] = {
        {32, 40, true, false},  // the sign's bar
        {32, 47, true, false},  // the block under it
        {14, 50, false, true},  // inside the body, beside the sign
        {9.5, 44, true, true},  // the rim
        {32, 5, true, true},    // the top of the shackle
        {32, 15, false, false}, // under the shackle's arc
        {2, 2, false, false},
    };
    for (const Point& p : points) {
        EXPECT_EQ(alphaAt(outline, p.x, p.y) > 128, p.inOutline) << p.x << "," << p.y;
        EXPECT_EQ(alphaAt(filled, p.x, p.y) > 128, p.inFilled) << p.x << "," << p.y;
    }
}

TEST(PadlockTest, IconCarriesTheTraySizesInItsColour) {
    const QIcon icon = Padlock::icon(true, QColor(200, 10, 10));
    const auto sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(48, 48)));
    const QImage big = icon.pixmap(48, 48).toImage();
    const QRgb body = big.pixel(10, 37);
    EXPECT_EQ(qRed(body), 200);
    EXPECT_EQ(qGreen(body), 10);
}

} // namespace
} // namespace mulvo
