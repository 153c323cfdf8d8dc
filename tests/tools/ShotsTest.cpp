#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "program/AppDelegate.h"
#include "program/ScreenshotHooks.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "ui/menubar/KeyPanel.h"
#include "ui/menubar/PickerView.h"
#include "ui/menubar/StatusBar.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;

// The mean lightness of a picture's pixels, 0 to 255.
double lightness(const QImage& picture) {
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) sum += QColor(picture.pixel(x, y)).lightness();
    return sum / (static_cast<double>(picture.width()) * picture.height());
}

// Each picture is of the surface asked for: its window's title, which the tool
// writes into the PNG, and its size; and the night one is the darker.
TEST(Shots, PicturesTheSurfaceAskedForInBothPalettes) {
    struct Case {
        const char* what;
        int status;
        const char* title; // of the window pictured; null for no picture
        QSize size;
    };
    // The desktop's screen is large enough for each at its full size.
    for (const Case c :
         {Case{"today", 0, "Mulvo", AppDelegate::windowSize},
          Case{"picker", 0, KeyPanel::pickerTitle, PickerView::cardSize},
          Case{"menu", 0, KeyPanel::menuTitle, StatusBar::panelSize}, Case{"tray", 2, nullptr, QSize()}}) {
        SCOPED_TRACE(c.what);
        TempFolder out;
        QProcess shots;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("MULVO_PROGRAM", MULVO_PROGRAM);
        shots.setProcessEnvironment(environment);
        shots.start(QString::fromStdString(mulvo::test::sourcePath("tools/shots.sh").string()),
                    {QString::fromStdString(out.path().string()), c.what});
        // Each run ends by itself once its picture is taken, however slow the
        // machine; the test's time limit is the guard against a hang.
        ASSERT_TRUE(shots.waitForFinished(-1));
        EXPECT_EQ(shots.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shots.exitCode(), c.status) << shots.readAllStandardError().toStdString();
        QImage day;
        QImage night;
        for (auto [palette, picture] : {std::pair{"day", &day}, std::pair{"night", &night}}) {
            const fs::path file = out.path() / (std::string(c.what) + "-" + palette + ".png");
            EXPECT_EQ(fs::exists(file), c.title != nullptr) << file;
            if (!c.title) continue;
            *picture = QImage(QString::fromStdString(file.string()), "PNG");
            EXPECT_EQ(picture->text(ScreenshotHooks::titleText), c.title) << file;
            EXPECT_EQ(picture->size(), c.size) << file;
        }
        if (!day.isNull() && !night.isNull()) {
            EXPECT_LT(lightness(night), lightness(day));
        }
    }
}

} // namespace
} // namespace mulvo::test
