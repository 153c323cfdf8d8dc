/*
 * Sweeps MaskedText::elided over keys of 1 to 100000 characters and widths from 0 to 4000,
 * checking that the first and last characters always survive and that a key which fits comes back
 * whole. From 90 pixels up, a key that is cut must fit its width, nearly fill it and contain the
 * QChar(0x2026) marker.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "KitResources.h"
#include "ui/kit/MaskedText.h"

namespace mulvo::test {
namespace {

TEST(MaskedText, KeepsBothEndsOfAKeyOfAnyLengthInAnyWidth) {
    useStagedKitResources();
    const QFontMetricsF metrics(kit::MaskedText::font());
    for (const int length : {1, 2, 3, 40, 400, 100000})
        for (const qreal width : {0.0, 10.0, 90.0, 220.0, 4000.0}) {
            // Builds exactly `length` characters: "A", filler, then "z"; for length 1 the filler
            // and the "z" both drop out, for 2 it is "Az", for 3 one filler sits between.
            const QString key = QStringLiteral("A") + QString(std::max(length - 2, 0), QChar(0x2022)).left(length - 1) +
                                (length > 1 ? QStringLiteral("z") : QString());
            const QString shown = kit::MaskedText::elided(key, width);
            EXPECT_EQ(shown.front(), key.front()) << length << " in " << width;
            EXPECT_EQ(shown.back(), key.back()) << length << " in " << width;
            if (metrics.horizontalAdvance(key) <= width) {
                EXPECT_EQ(shown, key) << length << " in " << width;
            } else if (width >= 90) {
                // Below 90 pixels only the two ends are checked.
                EXPECT_LE(metrics.horizontalAdvance(shown), width) << length << " in " << width;
                // The lower bound, three average character widths short of the width, stops the
                // cut from discarding more than it must.
                EXPECT_GT(metrics.horizontalAdvance(shown), width - 3 * metrics.averageCharWidth())
                    << "fills its width: " << length << " in " << width;
                EXPECT_TRUE(shown.contains(QChar(0x2026))) << length << " in " << width;
            }
        }
}

} // namespace
} // namespace mulvo::test
