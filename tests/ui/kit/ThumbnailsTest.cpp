#include "ui/kit/Thumbnails.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/PngBytes.h"

namespace mulvo::test {
namespace {

class ThumbnailsTest : public ::testing::Test {
protected:
    // The picture at `pixels`, waiting for its decode when it is not ready.
    std::optional<QImage> decoded(const SharedBytes& data, QSize pixels) {
        QSignalSpy arrived(&thumbnails, &kit::Thumbnails::arrived);
        if (auto ready = thumbnails.get(id, data, pixels)) return ready;
        if (!arrived.wait()) return std::nullopt;
        return thumbnails.get(id, data, pixels);
    }

    Uuid id = Uuid::random();
    kit::Thumbnails thumbnails;
};

TEST_F(ThumbnailsTest, ALargerDecodeServesSmallerSizesAtOnceButNotLargerOnes) {
    const SharedBytes data(pngBytes({640, 320}));
    const std::optional<QImage> large = decoded(data, {200, 100});
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), QSize(200, 100));

    const std::optional<QImage> small = thumbnails.get(id, data, {100, 50});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), QSize(100, 50));
    EXPECT_EQ(small->pixelColor(50, 25), QColor(0x8E6FC8));

    EXPECT_FALSE(thumbnails.get(id, data, {400, 200})); // upscaled would blur: decoded anew
    const std::optional<QImage> larger = decoded(data, {400, 200});
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->size(), QSize(400, 200));
}

TEST_F(ThumbnailsTest, DataThatFailedOnceAnswersNullAtEverySize) {
    QByteArray truncated = QByteArray::fromStdString(pngBytes({300, 600}));
    truncated.chop(40);
    const SharedBytes data(truncated.toStdString());
    const std::optional<QImage> first = decoded(data, {30, 60});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isNull());
    const std::optional<QImage> other = thumbnails.get(id, data, {150, 300});
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isNull());
}

} // namespace
} // namespace mulvo::test
