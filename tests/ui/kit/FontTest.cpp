/*
 * Checks the kit's font calls against the bundled faces staged before each test. A table maps each
 * call and weight to the family, style and weight of the face that gets resolved. Pixel
 * comparisons of drawn text then show that weights above semibold draw exactly as semibold. A
 * glyph count shows that the mono face turns no character sequence into a ligature.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "ui/kit/Font.h"
#include "ui/kit/KitResources.h"

namespace mulvo::test {
namespace {

class Fonts : public testing::Test {
protected:
    // Runs before every test, so the bundled faces are in place before any Font call.
    void SetUp() override { useStagedKitResources(); }
};

// Text drawn in `font`, for comparing what faces draw.
QImage drawn(const QFont& font) {
    // The same size, format and white fill on every call, so two images compare pixel for pixel.
    QImage image(240, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(4, 28, QStringLiteral("Hushed keys 0123"));
    return image;
}

TEST_F(Fonts, EachCallTakesItsOwnFace) {
    // Asserted rather than expected, so a missing bundled face stops the test instead of failing
    // every row below.
    ASSERT_TRUE(kit::Typeface::available());
    ASSERT_TRUE(kit::Typeface::serifAvailable());
    struct Case {
        QFont font;
        const char* call;
        const char* family;
        const char* style;
        int weight;
    };
    // Light resolves up to Regular 400, Bold and Black resolve down to SemiBold 600, serif Black
    // gives Regular 400, and a semibold italic serif gives Italic 400.
    const Case cases[] = {
        {kit::Font::ui(13), "ui regular", "DM Sans", "Regular", 400},
        {kit::Font::ui(13, QFont::Light), "ui light", "DM Sans", "Regular", 400},
        {kit::Font::ui(13, QFont::Medium), "ui medium", "DM Sans", "Medium", 500},
        {kit::Font::ui(13, QFont::DemiBold), "ui semibold", "DM Sans", "SemiBold", 600},
        {kit::Font::ui(13, QFont::Bold), "ui bold", "DM Sans", "SemiBold", 600},
        {kit::Font::ui(13, QFont::Black), "ui black", "DM Sans", "SemiBold", 600},
        {kit::Font::serif(28), "serif regular", "Fraunces", "Regular", 400},
        {kit::Font::serif(28, QFont::Bold), "serif bold", "Fraunces", "SemiBold", 600},
        {kit::Font::serif(28, QFont::Black), "serif black", "Fraunces", "Regular", 400},
        {kit::Font::serif(28, QFont::DemiBold, true), "serif semibold italic", "Fraunces", "Italic", 400},
        {kit::Font::mono(12), "mono", "DejaVu Sans Mono", "Book", 400},
    };
    for (const Case& c : cases) {
        // QRawFont reports the face actually chosen, not the fields requested on the QFont.
        const QRawFont raw = QRawFont::fromFont(c.font);
        EXPECT_EQ(raw.familyName(), c.family) << c.call;
        EXPECT_EQ(raw.styleName(), c.style) << c.call;
        EXPECT_EQ(raw.weight(), c.weight) << c.call;
    }
    EXPECT_DOUBLE_EQ(QRawFont::fromFont(kit::Font::ui(13)).pixelSize(), 13);
    EXPECT_DOUBLE_EQ(QRawFont::fromFont(kit::Font::serif(28)).pixelSize(), 28);
}

TEST_F(Fonts, HeavierThanSemiboldIsNeverEmboldened) {
    const QImage semibold = drawn(kit::Font::ui(14, QFont::DemiBold));
    EXPECT_EQ(drawn(kit::Font::ui(14, QFont::Bold)), semibold);
    EXPECT_EQ(drawn(kit::Font::ui(14, QFont::Black)), semibold);
    // Medium must differ, which shows that the comparison can tell two faces apart.
    EXPECT_NE(drawn(kit::Font::ui(14, QFont::Medium)), semibold);
}

TEST_F(Fonts, MonoShowsEveryCharacterAsTyped) {
    // 22 characters that include sequences some fonts join into single glyphs.
    const QString text = QStringLiteral("fi ffi -> == != www 0x");
    QTextLayout layout(text, kit::Font::mono(12.5));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    // Glyphs are summed over all runs; 22 glyphs means each character was drawn as one glyph.
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes().size();
    EXPECT_EQ(glyphs, text.size());
}

} // namespace
} // namespace mulvo::test
