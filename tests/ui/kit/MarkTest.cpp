/*
 * Checks the padlock mark by sampling pixels: mark() paints MulvoMark into a clear premultiplied
 * square, and the tests compare chosen points with the theme's violet and cream, or with full
 * transparency at the corners. Two more tests check the rest glyph's path bounds inside a
 * non-square rectangle and how the MulvoMark widget sizes and centres itself in a larger area.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/Theme.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/RestGlyph.h"

namespace mulvo::test {
namespace {

// The transparent fill means anything the mark leaves unpainted reads as 0, which is what the
// corner probes expect.
QImage mark(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    kit::MulvoMark::paint(painter, QRectF(0, 0, size, size), size);
    return image;
}

// Packed once as QRgb so EXPECT_EQ can compare them directly with image.pixel(); exact equality
// means each probe must sit on a fully covered pixel, never an anti-aliased edge.
const QRgb violet = Theme::violet().rgba(), cream = Theme::cream().rgba();

// One sample: a label printed on failure, a pixel position, and the exact colour expected there.
struct Probe {
    const char* where;
    int x, y;
    QRgb expected;
};

TEST(Mark, HolesShowVioletThroughACreamPadlock) {
    const QImage image = mark(100);
    const Probe probes[] = {
        {"bar", 50, 58, violet},
        {"block", 50, 64, violet},
        {"bar's end", 38, 58, violet},
        {"body below", 50, 75, cream},
        {"body beside", 30, 60, cream},
        {"shackle top", 50, 21, cream},
        {"left leg", 36, 42, cream},
        {"leg meets body", 63, 44, cream},
        {"inside arch", 50, 35, violet},
        {"above shackle", 50, 15, violet},
        {"corner", 1, 1, 0},
        {"corner", 98, 98, 0},
    };
    for (const Probe& probe : probes) EXPECT_EQ(image.pixel(probe.x, probe.y), probe.expected) << probe.where;
}

TEST(Mark, At16PixelsTheHolesFillWholePixels) {
    // At 16 pixels the bar pixels (7, 9) and (8, 9) and the block pixels (7, 10) and (8, 10) must
    // be exactly violet while their neighbours are exactly cream, so no blended edge is allowed
    // there.
    const QImage image = mark(16);
    const Probe probes[] = {
        {"bar", 7, 9, violet},         {"bar", 8, 9, violet},       {"block", 7, 10, violet},
        {"block", 8, 10, violet},      {"beside bar", 5, 9, cream}, {"beside block", 6, 10, cream},
        {"below block", 8, 11, cream},
    };
    for (const Probe& probe : probes) EXPECT_EQ(image.pixel(probe.x, probe.y), probe.expected) << probe.where;
}

TEST(Mark, TheGlyphTakesTheShorterSideCentred) {
    // In a 100x50 rectangle the 50-pixel side wins, so each bound is origin plus grid value times
    // 0.5: left 25 + 26 × 0.5 = 38, right 25 + 74 × 0.5 = 62, top 18.25 × 0.5 = 9.125, bottom 80 ×
    // 0.5 = 40.
    const QRectF wide = kit::RestGlyph::path(QRectF(0, 0, 100, 50)).boundingRect();
    // Grid X 26..74, Y 18.25..80 at scale 0.5, from the grid's origin (25, 0).
    EXPECT_NEAR(wide.left(), 38, 0.01);
    EXPECT_NEAR(wide.right(), 62, 0.01);
    EXPECT_NEAR(wide.top(), 9.125, 0.01);
    EXPECT_NEAR(wide.bottom(), 40, 0.01);
    // A zero-width rectangle has no side to fit into, so the path comes back empty.
    EXPECT_TRUE(kit::RestGlyph::path(QRectF(0, 0, 0, 40)).isEmpty());
}

TEST(Mark, TheWidgetIsItsSizeCentredInMoreSpace) {
    kit::MulvoMark mark(24);
    // A size given to the constructor sets a square hint of that size; with none the hint is 34 by
    // 34.
    EXPECT_EQ(mark.sizeHint(), QSize(24, 24));
    EXPECT_EQ(kit::MulvoMark().sizeHint(), QSize(34, 34));
    // In 40 by 30 the 24-pixel square is centred at (40 - 24) / 2 = 8 across and (30 - 24) / 2 = 3
    // down.
    mark.resize(40, 30);
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    mark.render(&image, {}, {}, {});
    // The square spans x 8..32 and y 3..27.
    for (const auto& [x, y] : {std::pair(20, 3), std::pair(8, 15), std::pair(31, 15), std::pair(20, 26)})
        EXPECT_EQ(image.pixel(x, y), Theme::violet().rgba()) << x << "," << y;
    // One pixel past each edge must be fully clear, so the square neither spills nor blurs beyond
    // its size.
    for (const auto& [x, y] : {std::pair(20, 2), std::pair(7, 15), std::pair(32, 15), std::pair(20, 27)})
        EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
}

} // namespace
} // namespace mulvo::test
