#include "ui/kit/Shapes.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <QTransform>

namespace mulvo::test {
namespace {

using kit::Shapes::continuousReach;

TEST(Shapes, RoundedShapesStayInTheirRectAndMirrorThemselves) {
    const struct {
        const char* name;
        QRectF rect;
        qreal radius;
    } shapes[] = {
        {"card", {10, 20, 300, 120}, 16}, {"badge", {0, 0, 24, 24}, 6.72},   {"square", {0, 0, 40, 40}, 0},
        {"pill", {0, 0, 90, 28}, 14},     {"too large", {0, 0, 50, 20}, 40}, {"negative", {0, 0, 50, 20}, -3},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QPainterPath path = kit::Shapes::rounded(shape.rect, shape.radius);
        EXPECT_EQ(path.boundingRect(), shape.rect);
        EXPECT_TRUE(path.contains(shape.rect.center()));
        const QRectF r = shape.rect;
        // Each corner is drawn alike: the shape is its own mirror image.
        const QTransform flip = QTransform::fromTranslate(r.center().x(), r.center().y())
                                    .scale(-1, -1)
                                    .translate(-r.center().x(), -r.center().y());
        for (const QPointF probe : {r.topLeft() + QPointF(1, 1), r.topLeft() + QPointF(3, 0.5),
                                    r.bottomRight() - QPointF(2, 4), QPointF(r.center().x(), r.top() + 0.5)})
            EXPECT_EQ(path.contains(probe), path.contains(flip.map(probe))) << probe.x() << "," << probe.y();
        if (shape.radius > 0) {
            EXPECT_FALSE(path.contains(r.topLeft() + QPointF(0.5, 0.5)));
        }
    }
}

// A continuous corner leaves the straight edge further out than a circular
// one of the same radius; where a circle would start to bend it is already
// bending. A pill keeps half circles at its ends.
TEST(Shapes, CornersEaseOutOfTheEdgesAndPillsEndInHalfCircles) {
    const qreal radius = 160;
    const QRectF card(0, 0, 2000, 1000);
    const QPainterPath continuous = kit::Shapes::rounded(card, radius);
    QPainterPath circular;
    circular.addRoundedRect(card, radius, radius);
    const QPointF whereCirclesBend(card.right() - radius, card.top() + 0.5);
    EXPECT_TRUE(circular.contains(whereCirclesBend));
    EXPECT_FALSE(continuous.contains(whereCirclesBend));
    EXPECT_TRUE(continuous.contains(QPointF(card.right() - radius * continuousReach - 1, card.top() + 0.01)))
        << "straight up to the corner's reach";

    const QRectF pill(0, 0, 300, 100);
    const QPainterPath capsule = kit::Shapes::capsule(pill);
    EXPECT_TRUE(capsule.contains(QPointF(0.5, 50))) << "the end's middle";
    EXPECT_TRUE(capsule.contains(QPointF(50, 0.5))) << "the end's top";
    EXPECT_FALSE(capsule.contains(QPointF(50 - 50 * 0.72, 50 - 50 * 0.72))) << "outside the half circle";
}

} // namespace
} // namespace mulvo::test
