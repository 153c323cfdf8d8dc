/*
 * Exercises PaperField inside a KitHost: the Field fixture adds a field 300 pixels wide, shows the
 * window and drops the focus that activation gave it, and firstInk scans its painting for the
 * first column that differs from the card fill. The tests measure where text starts with and
 * without a symbol, follow edits and Return through signal spies, sample the border rows at 2x
 * with and without focus, and check that long text keeps the field one line high.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "KitHost.h"
#include "ui/kit/Font.h"
#include "ui/kit/PaperField.h"

namespace mulvo::test {
namespace {

using kit::PaperField;

struct Field {
    KitHost host;
    PaperField* field;

    explicit Field(std::optional<std::string> symbol = std::nullopt) {
        field = host.add(new PaperField(QStringLiteral("Search copies"), std::move(symbol)));
        // Widened to 300 after add() sized it to its hint, so every test measures against the same
        // right edge.
        field->resize(300, field->sizeHint().height());
        host.show();
        field->clearFocus(); // which the window's activation gave it
    }
    // The first column, from `from`, where something other than the fill shows.
    int firstInk(int from) {
        // Scans only rows 12 to 26 with a tolerance of 40, so glyph edges count as ink while
        // shades close to the card do not; -1 means nothing was found from `from` on.
        const QImage image = painted(*field);
        const QRgb card = Theme::day.card().rgba();
        for (int x = from; x < image.width(); ++x)
            for (int y = 12; y < 27; ++y)
                if (!near(image.pixel(x, y), card, 40)) return x;
        return -1;
    }
};

TEST(PaperField, TheTextStartsAfterThePaddingOrAfterTheSymbol) {
    // The left bearing moves the expected column from the glyph's origin to where the H's ink
    // actually begins.
    const qreal bearing = QFontMetricsF(kit::Font::ui(13.5)).leftBearing(QLatin1Char('H'));
    Field plain;
    plain.field->setText(QStringLiteral("H"));
    EXPECT_NEAR(plain.firstInk(8), 14 + bearing, 1);

    Field searching("magnifyingglass");
    const int symbol = searching.firstInk(8);
    EXPECT_NEAR(symbol, 14, 3);
    searching.field->setText(QStringLiteral("H"));
    // Starting 17 columns past the symbol's first ink skips the symbol itself; the text is then
    // expected at the 14 padding plus 16 plus 8, plus the bearing.
    EXPECT_NEAR(searching.firstInk(symbol + 17), 14 + 16 + 8 + bearing, 1);
}

TEST(PaperField, EveryEditReachesTheCallerAndReturnSubmitsEvenEmpty) {
    Field field;
    QSignalSpy edits(field.field, &PaperField::textEdited);
    QSignalSpy submits(field.field, &PaperField::submit);
    QLineEdit* edit = field.field->lineEdit();
    // Return with nothing typed still emits submit once.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(submits.count(), 1);
    QTest::keyClicks(edit, QStringLiteral("gh"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Three edits: "g", "gh", then "g" after Backspace, each carrying the text as it stood then.
    ASSERT_EQ(edits.count(), 3);
    EXPECT_EQ(edits.at(1).at(0).toString(), QStringLiteral("gh"));
    EXPECT_EQ(edits.at(2).at(0).toString(), QStringLiteral("g"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(submits.count(), 2);
    EXPECT_EQ(field.field->text(), QStringLiteral("g"));
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Search copies"));
    EXPECT_EQ(edit->palette().color(QPalette::PlaceholderText), Theme::day.ink3());
}

TEST(PaperField, TheFocusRingShowsWithTheFocusAtOnce) {
    Field field;
    // At 2x the border covers 2.4 device rows; the ring 4, then 3 of the
    // window's background.
    auto rows = [&] {
        const QImage image = painted(*field.field, 2);
        return std::tuple(image.pixel(300, 1), image.pixel(300, 5), image.pixel(300, 9));
    };
    const Theme t = Theme::day;
    // Unfocused there is no ring, so rows 5 and 9 both read the card colour while row 1 is the
    // control border.
    EXPECT_EQ(rows(), std::tuple(t.control().rgba(), t.card().rgba(), t.card().rgba()));

    // The focus given to the field passes to its inner line edit, which the next line checks.
    field.field->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(field.field->lineEdit()->hasFocus());
    // Focused, the border row turns accentText and row 5 takes the window's bg.
    EXPECT_EQ(rows(), std::tuple(t.accentText().rgba(), t.bg().rgba(), t.card().rgba()));
    field.field->clearFocus();
    EXPECT_EQ(std::get<0>(rows()), t.control().rgba());
}

TEST(PaperField, ALongTextStaysOnOneLineInside) {
    Field field;
    field.field->setText(QString(200, QLatin1Char('x')));
    QApplication::processEvents();
    // Height stays 38 both as laid out and as hinted, so the long text neither wraps nor grows the
    // field.
    EXPECT_EQ(field.field->height(), 38);
    EXPECT_EQ(field.field->sizeHint().height(), 38);
    const QRect edit = field.field->lineEdit()->geometry();
    // The inner edit's right edge stays within the 14-pixel right padding plus 2, at most 288 for
    // a field 300 wide.
    EXPECT_LE(edit.right(), 300 - 14 + 2);
    // The last pixels before the right end are fill, not text.
    EXPECT_EQ(painted(*field.field).pixel(300 - 13, 19), Theme::day.card().rgba());
}

} // namespace
} // namespace mulvo::test
