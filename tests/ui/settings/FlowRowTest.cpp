/*
 * Tests a flow layout that places fixed-size items left to right, 8 pixels apart, and starts a new
 * row when the next item would cross the right edge. The Flow helper builds a FlowRow from a list
 * of sizes as fixed-policy spacers and keeps pointers to them, so each item's placed rectangle can
 * be read after setGeometry. Without a width the layout measures itself against 600 pixels.
 */
#include "ui/settings/FlowRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QSpacerItem>

namespace mulvo::test {
namespace {

// A flow of fixed-size items, kept for reading their places.
struct Flow {
    explicit Flow(const std::vector<QSize>& sizes) {
        for (QSize size : sizes) {
            items.push_back(new QSpacerItem(size.width(), size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
            layout->addItem(items.back());
        }
    }
    // Reads the rectangle the layout last gave item i, so it means something only after
    // setGeometry has run.
    QRect at(std::size_t i) const { return items[i]->geometry(); }

    std::unique_ptr<settings::FlowRow> layout = std::make_unique<settings::FlowRow>();
    std::vector<QSpacerItem*> items;
};

TEST(FlowRowTest, MeasuresAgainstSixHundredWithoutAWidth) {
    // With no items the hint is the full 600 width and zero height.
    EXPECT_EQ(Flow({}).layout->sizeHint(), QSize(600, 0));
    // 3 × 200 + 2 × 8 is more than 600: the third wraps, and the width stays 600.
    EXPECT_EQ(Flow({{200, 20}, {200, 30}, {200, 20}}).layout->sizeHint(), QSize(600, 30 + 8 + 20));
    EXPECT_EQ(Flow({{100, 20}}).layout->sizeHint(), QSize(600, 20)) << "the full limit, not the row's width";
}

TEST(FlowRowTest, PlacesRowsWithinTheBoundsGiven) {
    const struct {
        const char* what;
        std::vector<QSize> sizes;
        QRect bounds;
        std::vector<QRect> expected;
    } cases[] = {
        {"items keep their sizes, 8 apart, from the bounds' corner",
         {{50, 20}, {60, 30}},
         {10, 5, 300, 0},
         {{10, 5, 50, 20}, {68, 5, 60, 30}}},
        {"an item that would cross the edge starts a row under the tallest",
         {{50, 20}, {60, 30}, {100, 10}},
         {0, 0, 200, 0},
         {{0, 0, 50, 20}, {58, 0, 60, 30}, {0, 38, 100, 10}}},
        {"an item reaching the edge exactly stays",
         {{100, 10}, {92, 10}},
         {0, 0, 200, 0},
         {{0, 0, 100, 10}, {108, 0, 92, 10}}},
        {"one wider than the bounds stands alone at the start of its row",
         {{40, 10}, {300, 12}, {40, 10}},
         {0, 0, 200, 0},
         {{0, 0, 40, 10}, {0, 18, 300, 12}, {0, 38, 40, 10}}},
        {"the first item never wraps", {{300, 12}}, {0, 0, 200, 0}, {{0, 0, 300, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Flow flow(c.sizes);
        flow.layout->setGeometry(c.bounds);
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(flow.at(i), c.expected[i]) << "item " << i;
        const QRect last = c.expected.back();
        // last.bottom() + 1 is the last item's top plus its height, e.g. 38 + 10 = 48 in the
        // wrapping case. Subtracting the bounds' top gives the height used, and this equals the
        // layout's height only because in every case the last item ends lowest.
        EXPECT_EQ(flow.layout->heightForWidth(c.bounds.width()), last.bottom() + 1 - c.bounds.top());
    }
}

} // namespace
} // namespace mulvo::test
