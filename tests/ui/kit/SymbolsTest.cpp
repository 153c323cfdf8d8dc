#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "support/LogCapture.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/Symbols.h"
#include "support/Paths.h"

namespace mulvo::test {
namespace {

class Symbols : public testing::Test {
protected:
    void SetUp() override { useStagedKitResources(); }
};

// `name` painted for text of `size` in the middle of a transparent 40 x 40
// square at `ratio` device pixels per pixel.
QImage painted(std::string_view name, qreal size, QFont::Weight weight, const QColor& colour, qreal ratio = 1) {
    QImage image(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    kit::Symbols::paint(painter, QRectF(0, 0, 40, 40), name, size, weight, colour);
    return image;
}

int inked(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST_F(Symbols, EveryNameHasItsIconInThreeWeights) {
    ASSERT_EQ(kit::Symbols::table().size(), 24u);
    for (const auto& symbol : kit::Symbols::table())
        for (const char* weight : {"regular", "bold", "fill"})
            EXPECT_TRUE(QFile::exists(kit::Symbols::folder() + '/' + weight + '/' +
                                      QString::fromUtf8(symbol.icon.data(), symbol.icon.size()) + ".svg"))
                << symbol.name << " " << weight;
}

TEST_F(Symbols, ASymbolIsItsColourInItsCentredSquareAtEachRatio) {
    const QColor colour(200, 30, 90);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = painted("doc.on.doc", 15, QFont::Normal, colour, ratio);
        // round(1.3 x 15) = 20: the square 10..30 of the 40 x 40 image.
        int solid = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0) continue;
                const QPointF at = QPointF(x, y) / ratio;
                EXPECT_TRUE(at.x() >= 10 && at.x() < 30 && at.y() >= 10 && at.y() < 30) << x << "," << y;
                // Antialiased edges keep the colour, up to the rounding of premultiplied channels.
                if (qAlpha(pixel) < 128) continue;
                ++solid;
                const QColor seen = QColor::fromRgba(qUnpremultiply(pixel));
                EXPECT_LE(std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                              std::abs(seen.blue() - colour.blue()),
                          6)
                    << x << "," << y;
            }
        EXPECT_GT(solid, 40 * ratio * ratio) << ratio;
    }
}

TEST_F(Symbols, WeightAndFillPickTheirIcon) {
    const QImage regular = painted("pin", 15, QFont::Medium, Qt::black);
    const QImage bold = painted("pin", 15, QFont::DemiBold, Qt::black);
    const QImage filled = painted("pin.fill", 15, QFont::Normal, Qt::black);
    EXPECT_GT(inked(bold), inked(regular));
    EXPECT_GT(inked(filled), inked(bold));
}

TEST_F(Symbols, AnUnknownNameDrawsNothingAndIsLoggedOnce) {
    LogCapture log;
    EXPECT_EQ(inked(painted("sparkles", 15, QFont::Normal, Qt::black)), 0);
    EXPECT_EQ(inked(painted("sparkles", 15, QFont::Normal, Qt::black)), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].message.find("sparkles"), std::string::npos);
}

TEST_F(Symbols, AMissingIconDrawsNothingAndIsLoggedOnce) {
    LogCapture log;
    kit::Symbols::setFolder(QStringLiteral("/nonexistent"));
    const int drawn =
        inked(painted("trash", 15, QFont::Normal, Qt::black)) + inked(painted("trash", 15, QFont::Normal, Qt::black));
    kit::Symbols::setFolder(QString::fromStdString(mulvo::test::stagePath("share/mulvo/Icons").string()));
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(log.lines().size(), 1u);
}

} // namespace
} // namespace mulvo::test
