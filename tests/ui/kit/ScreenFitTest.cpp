#include "ui/kit/ScreenFit.h"

#include <gtest/gtest.h>

namespace mulvo::test {
namespace {

using kit::ScreenFit::fit;

TEST(ScreenFit, MovesAndShrinksIntoTheAvailableAreaDownToTheMinimum) {
    // A 1600 x 1000 screen at scale 2, less a 16-point tray at the bottom.
    const QRect small(0, 0, 800, 484);
    const QRect offset(1920, 32, 1280, 992);
    const struct {
        const char* name;
        QRect wanted;
        QRect available;
        QMargins margins;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"inside stays", {40, 50, 300, 200}, small, {}, {}, {40, 50, 300, 200}},
        {"past the right and bottom moves in", {700, 400, 300, 200}, small, {}, {}, {500, 284, 300, 200}},
        {"above and left of the area moves in", {-50, -90, 300, 200}, small, {}, {}, {0, 0, 300, 200}},
        {"larger shrinks to the area, not below the minimum",
         {40, 50, 1300, 900},
         small,
         {},
         {920, 0},
         {0, 0, 920, 484}},
        {"larger than the minimum allows keeps its top left inside",
         {-10, -10, 1300, 900},
         small,
         {},
         {920, 620},
         {0, 0, 920, 620}},
        {"margins keep it off the edges",
         {700, -20, 580, 500},
         small,
         QMargins(8, 8, 8, 8),
         {580, 100},
         {212, 8, 580, 468}},
        {"uneven margins: a window frame", {0, 0, 1100, 760}, small, QMargins(1, 22, 1, 4), {}, {1, 22, 798, 458}},
        {"on a second screen", {100, 40, 580, 500}, offset, QMargins(8, 8, 8, 8), {}, {1928, 40, 580, 500}},
        {"smaller than the minimum is not grown", {40, 50, 300, 200}, small, {}, {920, 620}, {40, 50, 300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit(c.wanted, c.available, c.margins, c.minimum), c.fitted);
    }
}

} // namespace
} // namespace mulvo::test
