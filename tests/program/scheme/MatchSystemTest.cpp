#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QImage>

#include "support/DesktopSupport.h"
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
        runOutside("gsettings", {"set", "org.gnome.desktop.interface", "color-scheme", desktop});
        ASSERT_EQ(runOutside("gsettings", {"get", "org.gnome.desktop.interface", "color-scheme"}),
                  std::string("'") + desktop + "'\n");
        // The program asks the portal once at start, briefly: the portal is up
        // and serves the new scheme first, as on a desktop that is running.
        const std::string answer = dark ? "uint32 1" : "uint32 2";
        ASSERT_TRUE(waitUntil([&] {
            return runOutside("gdbus",
                              {"call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                               "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.Read",
                               "org.freedesktop.appearance", "color-scheme"})
                       .find(answer) != std::string::npos;
        }));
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
