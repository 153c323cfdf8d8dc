/*
 * Checks the rectangles and sizes that KindBadge and SourceIcon compute for a given rect, then
 * paints both into transparent images and reads colours at chosen points. Geometry is compared to
 * fixed numbers within 1e-9. Painting happens at device pixel ratio 1 or 2, so some points are
 * read in device pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "KitResources.h"
#include "ui/kit/KindBadge.h"
#include "ui/kit/SourceIcon.h"

namespace mulvo::test {
namespace {

// Compares each edge and size within 1e-9 instead of comparing whole rects, so a failure names the
// field and carries `what`.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9) << what;
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

TEST(KindBadgeGeometry, ScalesWithItsSide) {
    // For side 24 the numbers are fixed fractions of the side: radius 0.28 × 24 = 6.72, symbol
    // 0.46 × 24 = 11.04, and a glyph inset of 0.12 × 24 = 2.88, leaving 24 − 2 × 2.88 = 18.24.
    const auto badge = kit::KindBadge::geometry(QRectF(0, 0, 24, 24));
    EXPECT_DOUBLE_EQ(badge.radius, 6.72);
    EXPECT_DOUBLE_EQ(badge.symbolSize, 11.04);
    expectRect(badge.glyph, QRectF(2.88, 2.88, 18.24, 18.24), "glyph");
    // A wider rect keeps the badge square and centred.
    expectRect(kit::KindBadge::geometry(QRectF(10, 0, 44, 24)).square, QRectF(20, 0, 24, 24), "square");
}

TEST(SourceIconGeometry, BadgeInPlaceOfTheIconAndSecretBadgeOverTheCorner) {
    const auto icon = kit::SourceIcon::geometry(QRectF(0, 0, 34, 34));
    expectRect(icon.icon, QRectF(0, 0, 34, 34), "icon");
    // The corner badge is half the icon's side, 17, placed at 20 so that it reaches 37, 3 past the
    // icon on the right and below. The disc is inset 1.5 from it (17 − 3 = 14), and the glyph a
    // further 1.7.
    expectRect(icon.badge, QRectF(2.38, 2.38, 29.24, 29.24), "kind badge");
    expectRect(icon.corner, QRectF(20, 20, 17, 17), "corner badge");
    expectRect(icon.disc, QRectF(21.5, 21.5, 14, 14), "disc");
    expectRect(icon.glyph, QRectF(23.2, 23.2, 10.6, 10.6), "glyph");
    EXPECT_DOUBLE_EQ(icon.corner.right() - icon.icon.right(), 3);
    EXPECT_DOUBLE_EQ(icon.corner.bottom() - icon.icon.bottom(), 3);
}

// The image holds side × ratio pixels but is painted in logical units. At ratio 2, device pixel
// (57, 72) is logical (28.5, 36): below the disc, which ends at 35.5, yet inside the corner badge,
// which ends at 37.
QImage paintedBadge(void (*paint)(QPainter&), int side, int ratio = 1) {
    QImage image(side * ratio, side * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

TEST(SourceIconPaint, SecretWithoutAppIconShowsItsKindNotThePadlock) {
    useStagedKitResources();
    const Theme t = Theme::day;
    // The lambdas capture nothing, so they convert to the plain function pointer that paintedBadge
    // takes.
    const QImage image = paintedBadge(
        [](QPainter& p) { kit::SourceIcon::paint(p, QRectF(0, 0, 34, 34), ClipKind::text, true, QIcon(), Theme::day); },
        40);
    // The badge's fill is the well; the only violet is the corner disc's.
    EXPECT_EQ(image.pixelColor(6, 6), t.well());
    // (4, 17) lies just inside the kind badge's left edge at 2.38, so the badge body, not the
    // corner, is read here.
    EXPECT_EQ(image.pixelColor(4, 17), t.well());
    EXPECT_EQ(image.pixelColor(28, 22), Theme::violet());
    EXPECT_EQ(image.pixelColor(34, 28), Theme::violet()) << "past the icon's right edge";
    EXPECT_EQ(paintedBadge(
                  [](QPainter& p) {
                      kit::SourceIcon::paint(p, QRectF(0, 0, 34, 34), ClipKind::text, true, QIcon(), Theme::day);
                  },
                  40, 2)
                  .pixelColor(57, 72),
              t.card())
        << "the ring below the icon, 1.5 px wide";
    // (1, 1) lies outside the kind badge, which starts at 2.38, so nothing is painted there.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);

    const QImage badge = paintedBadge(
        [](QPainter& p) { kit::KindBadge::paint(p, QRectF(0, 0, 24, 24), ClipKind::text, true, Theme::day); }, 24);
    // Painted on its own with the secret flag, the kind badge is violet with a cream padlock,
    // unlike the badge drawn inside SourceIcon above.
    EXPECT_EQ(badge.pixelColor(3, 12), Theme::violet());
    EXPECT_EQ(badge.pixelColor(12, 16), Theme::cream()) << "the padlock's body";
}

} // namespace
} // namespace mulvo::test
