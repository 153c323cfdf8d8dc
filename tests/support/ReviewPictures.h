#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <QColor>
#include <QImage>
#include <QString>

// Pictures of a surface in both palettes: checked for what they show, and
// written for review only when MULVO_PICTURES names a folder.
namespace mulvo::test {

// The mean lightness of a picture's pixels (every other one each way), 0 to 255.
inline double meanLightness(const QImage& picture) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2, ++count) sum += QColor(picture.pixel(x, y)).lightness();
    return count ? sum / count : 0;
}

// How many colours the picture holds, counted up to `enough`.
inline std::size_t colours(const QImage& picture, std::size_t enough = 64) {
    std::set<QRgb> seen;
    for (int y = 0; y < picture.height() && seen.size() < enough; y += 2)
        for (int x = 0; x < picture.width() && seen.size() < enough; x += 2) seen.insert(picture.pixel(x, y));
    return seen.size();
}

// `draw` gives the surface's picture in the day (false) or the night (true)
// palette. Both are drawn in full (text and shapes, not one flat colour), of
// one size, and the night one is clearly the darker; they go to the review
// folder as `name`-day.png and `name`-night.png.
inline void picturedInBothPalettes(const std::string& name, const std::function<QImage(bool night)>& draw) {
    SCOPED_TRACE(name);
    const QImage day = draw(false);
    const QImage night = draw(true);
    ASSERT_FALSE(day.isNull());
    ASSERT_FALSE(night.isNull());
    EXPECT_EQ(day.size(), night.size());
    EXPECT_LT(meanLightness(night) + 60, meanLightness(day));
    EXPECT_GE(colours(day), 16U);
    EXPECT_GE(colours(night), 16U);
    const char* folder = std::getenv("MULVO_PICTURES");
    if (!folder) return;
    std::filesystem::create_directories(folder);
    for (const auto& [picture, palette] : {std::pair{&day, "-day.png"}, std::pair{&night, "-night.png"}})
        EXPECT_TRUE(picture->save(QString::fromStdString((std::filesystem::path(folder) / (name + palette)).string())));
}

} // namespace mulvo::test
