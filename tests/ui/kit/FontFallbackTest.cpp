/*
 * Checks that when the bundled font folder can't be found, both typeface flags stay off and the
 * kit's fonts fall back to system faces, keeping the requested pixel size, weight and italic. A
 * later registration from the real folder then leaves the flags unchanged. The test depends on
 * being the first thing in its process to read those flags.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "ui/kit/Font.h"
#include "ui/kit/Typeface.h"
#include "support/Paths.h"

namespace mulvo::test {
namespace {

TEST(FontsWithoutTheirFolder, TheSystemFacesStandIn) {
    kit::Typeface::registerFonts(QStringLiteral("/nonexistent/Fonts"));
    EXPECT_FALSE(kit::Typeface::available());
    EXPECT_FALSE(kit::Typeface::serifAvailable());

    const QFont ui = kit::Font::ui(13, QFont::DemiBold);
    // With no bundled face, ui() uses the system's general font family.
    EXPECT_EQ(ui.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(ui.weight(), QFont::DemiBold);
    EXPECT_EQ(QFontInfo(ui).pixelSize(), 13);

    const QFont serif = kit::Font::serif(20, QFont::Normal, true);
    // The serif call keeps only a style hint, so the system picks the face.
    EXPECT_EQ(serif.styleHint(), QFont::Serif);
    EXPECT_TRUE(QFontInfo(serif).italic());
    EXPECT_EQ(QFontInfo(serif).pixelSize(), 20);
    EXPECT_NE(QFontInfo(serif).family(), "Fraunces");

    // Registering later changes nothing: the flags were fixed at first read.
    kit::Typeface::registerFonts(QString::fromStdString(mulvo::test::stagePath("share/mulvo/Fonts").string()));
    EXPECT_FALSE(kit::Typeface::available());
    EXPECT_NE(QFontInfo(kit::Font::ui(13)).family(), "DM Sans");
}

} // namespace
} // namespace mulvo::test
