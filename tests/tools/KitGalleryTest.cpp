/*
 * Runs the kit gallery program into a temporary folder and checks what it writes. For each of four
 * sheets there must be day and night pictures at 1x and 2x: the 2x day picture is twice the 1x
 * one's size, and the night 1x picture is more than 100 darker in mean grey than the day one. A
 * contrast report must follow one line format, and every line's measured ratio must meet the ratio
 * it states as needed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <QImage>
#include <QRegularExpression>

#include "support/TempFolder.h"

namespace mulvo::test {
namespace {

// Samples every second pixel both ways, a quarter of them, and averages their grey values, 0 to
// 255; for a 4x4 image it reads (0,0), (2,0), (0,2) and (2,2).
double meanLightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2, ++count) sum += qGray(image.pixel(x, y));
    return sum / count;
}

TEST(KitGallery, WritesEverySheetAndEveryContrastAboveItsNeed) {
    TempFolder out;
    // The folder is wrapped in single quotes so that the shell passes a path with spaces as one
    // argument.
    const std::string command = std::string(MULVO_KIT_GALLERY) + " '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    for (const std::string sheet : {"base", "controls", "labels", "clip-list"}) {
        // Indexed as [dark][ratio - 1]: [0][0] is day at 1x, [0][1] day at 2x, [1][0] night at 1x.
        QImage sheets[2][2];
        for (const int dark : {0, 1})
            for (const int ratio : {1, 2}) {
                const auto file = out.path() / ("kit-" + sheet + "-" + std::string(dark ? "night" : "day") + "@" +
                                                std::to_string(ratio) + "x.png");
                ASSERT_TRUE(sheets[dark][ratio - 1].load(QString::fromStdString(file.string()))) << file;
            }
        EXPECT_EQ(sheets[0][1].size(), sheets[0][0].size() * 2) << sheet;
        // Only the 1x pictures are compared, and the night one must be darker by a margin, not
        // just darker.
        EXPECT_LT(meanLightness(sheets[1][0]), meanLightness(sheets[0][0]) - 100) << sheet;
    }

    // "day ink #261D2A on bg #F6F1EA: 14.47 (4.5)"
    std::ifstream contrast(out.path() / "contrast.txt");
    // Group 2 is the measured ratio and group 3 the needed one; after the needed number any text
    // may follow up to the closing parenthesis. In the sample line above, 14.47 is checked against
    // 4.5.
    const QRegularExpression line(QRegularExpression::anchoredPattern(
        R"((day|night) \w+ #[0-9A-F]{6} on \w+ #[0-9A-F]{6}: ([0-9.]+) \(([0-9.]+)[^)]*\))"));
    int pairs = 0, controls = 0;
    for (std::string text; std::getline(contrast, text);) {
        // Lines starting with '#' are notes in the report and are neither matched nor counted.
        if (text.starts_with('#')) continue;
        // Every control state stands out 3:1 from every surface, in both palettes.
        if (text.find(" control #") != std::string::npos) ++controls;
        const QRegularExpressionMatch match = line.match(QString::fromStdString(text));
        ASSERT_TRUE(match.hasMatch()) << text;
        EXPECT_GE(match.captured(2).toDouble(), match.captured(3).toDouble()) << text;
        ++pairs;
    }
    // The factor 2 stands for the two palettes, day and night, that the pattern accepts.
    EXPECT_GT(pairs, 2 * 42);
    EXPECT_EQ(controls, 2 * 6);
}

} // namespace
} // namespace mulvo::test
