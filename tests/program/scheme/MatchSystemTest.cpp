#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "support/DesktopSupport.h"
#include "support/SettingsPortal.h"
#include "support/TempFolder.h"

namespace mulvo::test {
namespace {

// The program, at start, with "Match system" (a fresh home's appearance)
// against the desktop's real settings portal: the window's own background in
// a picture the screenshot hooks take.
TEST(MatchSystemTest, TheWindowTakesTheDesktopsSchemeAtStart) {
    const struct {
        const char* desktop;
        bool dark;
    } cases[] = {{"prefer-dark", true}, {"prefer-light", false}, {"prefer-dark", true}};
    for (const auto& [desktop, dark] : cases) {
        SCOPED_TRACE(desktop);
        // The program asks the portal once at start, briefly.
        ASSERT_TRUE(preferScheme(desktop));
        const TempFolder folder;
        const std::filesystem::path shot = folder.path() / "today.png";
        ::setenv("MULVO_DEMO", "1", 1);
        ::setenv("MULVO_SHOW", "today", 1);
        ::setenv("MULVO_SHOT_QUIT", "1", 1);
        ::setenv("MULVO_SHOT_FILE", shot.c_str(), 1);
        runOutside(MULVO_PROGRAM, {});
        const QImage picture(QString::fromStdString(shot.string()));
        ASSERT_FALSE(picture.isNull());
        // A corner of the sidebar, away from any text.
        EXPECT_EQ(picture.pixelColor(4, picture.height() - 4).lightness() < 128, dark);
    }
}

} // namespace
} // namespace mulvo::test
