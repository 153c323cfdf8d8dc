// The foundation: swatches, every font call of the interface, every symbol
// beside text, and the mark at its sizes.
#include <array>

#include <QPainter>
#include <QRawFont>

#include "Sheet.h"
#include "ui/kit/Font.h"
#include "ui/kit/MulvoMark.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/Symbols.h"

namespace mulvo::gallery {
namespace {

using kit::Font::mono;
using kit::Font::serif;
using kit::Font::ui;

// All sections lay out between the two margins of this sheet width, so the usable width is 924 px.
constexpr int width = 980;
constexpr int margin = 28;

// A label and a function giving its colour in a theme. Entries that read static Theme colours
// ignore the theme, so those swatches look the same on every sheet.
struct Swatch {
    const char* name;
    QColor (*colour)(Theme);
};

// clang-format off
const std::array<Swatch, 23> swatches{{
    {"bg", [](Theme t) { return t.bg(); }}, {"side", [](Theme t) { return t.side(); }},
    {"card", [](Theme t) { return t.card(); }}, {"well", [](Theme t) { return t.well(); }},
    {"hover", [](Theme t) { return t.hover(); }}, {"sel", [](Theme t) { return t.sel(); }},
    {"line", [](Theme t) { return t.line(); }}, {"line2", [](Theme t) { return t.line2(); }},
    {"ink", [](Theme t) { return t.ink(); }}, {"ink2", [](Theme t) { return t.ink2(); }},
    {"ink3", [](Theme t) { return t.ink3(); }}, {"mono", [](Theme t) { return t.mono(); }},
    {"accentText", [](Theme t) { return t.accentText(); }}, {"accentSoft", [](Theme t) { return t.accentSoft(); }},
    {"danger", [](Theme t) { return t.danger(); }}, {"dangerSoft", [](Theme t) { return t.dangerSoft(); }},
    {"good", [](Theme t) { return t.good(); }}, {"goodSoft", [](Theme t) { return t.goodSoft(); }},
    {"violet", [](Theme) { return Theme::violet(); }}, {"inkViolet", [](Theme) { return Theme::inkViolet(); }},
    {"inkVioletHover", [](Theme) { return Theme::inkVioletHover(); }},
    {"onViolet", [](Theme) { return Theme::onViolet(); }}, {"cream", [](Theme) { return Theme::cream(); }},
}};
// clang-format on

struct FontCall {
    // The label shows the call as written, next to the font that the call builds.
    const char* call;
    QFont font;
};

// Every size and weight the interface asks for.
std::vector<FontCall> fontCalls() {
    // The list order is the order of the rows on the sheet, from top to bottom.
    return {
        {"ui(11)", ui(11)},
        {"ui(11, semibold)", ui(11, QFont::DemiBold)},
        {"ui(11.5)", ui(11.5)},
        {"ui(11.5, semibold)", ui(11.5, QFont::DemiBold)},
        {"ui(12)", ui(12)},
        {"ui(12, semibold)", ui(12, QFont::DemiBold)},
        {"ui(12.5)", ui(12.5)},
        {"ui(12.5, medium)", ui(12.5, QFont::Medium)},
        {"ui(12.5, semibold)", ui(12.5, QFont::DemiBold)},
        {"ui(13)", ui(13)},
        {"ui(13, light)", ui(13, QFont::Light)},
        {"ui(13, medium)", ui(13, QFont::Medium)},
        {"ui(13, semibold)", ui(13, QFont::DemiBold)},
        {"ui(13, bold)", ui(13, QFont::Bold)},
        {"ui(13, black)", ui(13, QFont::Black)},
        {"ui(13.5)", ui(13.5)},
        {"ui(13.5, semibold)", ui(13.5, QFont::DemiBold)},
        {"ui(14)", ui(14)},
        {"ui(14, medium)", ui(14, QFont::Medium)},
        {"ui(14, semibold)", ui(14, QFont::DemiBold)},
        {"serif(14.5)", serif(14.5)},
        {"serif(15)", serif(15)},
        {"serif(16, semibold)", serif(16, QFont::DemiBold)},
        {"serif(17, semibold)", serif(17, QFont::DemiBold)},
        {"serif(18, semibold)", serif(18, QFont::DemiBold)},
        {"serif(19)", serif(19)},
        {"serif(20, italic)", serif(20, QFont::Normal, true)},
        {"serif(28, bold)", serif(28, QFont::Bold)},
        {"serif(28, black)", serif(28, QFont::Black)},
        {"serif(28, semibold, italic)", serif(28, QFont::DemiBold, true)},
        {"mono(11)", mono(11)},
        {"mono(11.5)", mono(11.5)},
        {"mono(12)", mono(12)},
        {"mono(12.5)", mono(12.5)},
        {"mono(13)", mono(13)},
    };
}

// The face Qt really drew with, as the font file names it.
QString faceOf(const QFont& font) {
    // QRawFont resolves the font to the face actually used, so a fallback shows up here even when
    // the family asked for is missing. The placeholders hold the family, the style, the weight and
    // the pixel size, in that order.
    const QRawFont raw = QRawFont::fromFont(font);
    return QStringLiteral("%1 %2 %3 · %4 px")
        .arg(raw.familyName(), raw.styleName())
        .arg(raw.weight())
        .arg(raw.pixelSize());
}

// Each paint function takes the top y of its section and returns the y where the next section
// starts. The heading puts its text baseline at y+22 and a rule at y+32, and the section below
// starts at y+48.
int heading(QPainter& painter, Theme t, int y, const QString& text) {
    painter.setFont(serif(19));
    painter.setPen(t.ink());
    painter.drawText(margin, y + 22, text);
    painter.setPen(t.line());
    painter.drawLine(margin, y + 32, width - margin, y + 32);
    return y + 48;
}

int paintSwatches(QPainter& painter, Theme t, int y) {
    // Integer division gives cells 154 px wide. Each fill is 140 px, and the outline is inset half
    // a pixel so that its 1 px line falls on whole pixels.
    constexpr int columns = 6, cell = (width - 2 * margin) / columns;
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        // Index i goes to column i%6 and row i/6, with rows 76 px apart. For example, swatch 7
        // ("line2") sits at x=182, top=y+76.
        const int x = margin + static_cast<int>(i % columns) * cell, top = y + static_cast<int>(i / columns) * 76;
        const QColor colour = swatches[i].colour(t);
        painter.fillPath(kit::Shapes::rounded(QRectF(x, top, cell - 14, 34), 8), colour);
        painter.setPen(t.line2());
        painter.drawPath(kit::Shapes::rounded(QRectF(x + 0.5, top + 0.5, cell - 15, 33), 8));
        painter.setPen(t.ink());
        painter.setFont(ui(12, QFont::Medium));
        painter.drawText(x, top + 52, QString::fromLatin1(swatches[i].name));
        painter.setPen(t.ink3());
        painter.setFont(mono(11));
        painter.drawText(x, top + 67, colour.name(QColor::HexRgb).toUpper());
    }
    // Rows are rounded up: 23 swatches make (23+5)/6 = 4 rows, so the section ends at y+304+8.
    return y + static_cast<int>((swatches.size() + columns - 1) / columns) * 76 + 8;
}

int paintFonts(QPainter& painter, Theme t, int y) {
    for (const FontCall& call : fontCalls()) {
        // Each row is at least 22 px tall, or the font's height plus 6 if that is more, and its
        // baseline sits 6 px above the row's bottom. The label, sample and face columns start at
        // the margin, +210 and +560.
        const int line = std::max(22, QFontMetrics(call.font).height() + 6);
        const int base = y + line - 6;
        painter.setFont(mono(11));
        painter.setPen(t.accentText());
        painter.drawText(margin, base, QString::fromLatin1(call.call));
        painter.setFont(call.font);
        painter.setPen(t.ink());
        painter.drawText(margin + 210, base, QStringLiteral("Hushed keys 0123 Ag"));
        painter.setFont(ui(11));
        painter.setPen(t.ink3());
        painter.drawText(margin + 560, base, faceOf(call.font));
        y += line;
    }
    return y + 8;
}

int paintSymbols(QPainter& painter, Theme t, int y) {
    struct Column {
        qreal size;
        QFont::Weight weight;
    };
    // 13.44 px appears twice, once normal and once semibold. Only the fifth header adds ",
    // semibold".
    const Column columns[] = {{10, QFont::Normal},
                              {12, QFont::Normal},
                              {13.44, QFont::Normal},
                              {15, QFont::Normal},
                              {13.44, QFont::DemiBold}};
    // Integer division gives columns 184 px wide. Each symbol gets a 22 px box and its name fills
    // the rest of the column except 30 px.
    constexpr int columnWidth = (width - 2 * margin) / 5, row = 24;
    painter.setFont(ui(11));
    painter.setPen(t.ink3());
    for (int c = 0; c < 5; ++c)
        painter.drawText(margin + c * columnWidth, y + 12,
                         QStringLiteral("%1 px%2").arg(columns[c].size).arg(c == 4 ? ", semibold" : ""));
    y += 22;
    // Every symbol is drawn once per column, in that column's size and weight, beside its name set
    // in 13.5 px text of the same weight. The name is built from its data and size, so it does not
    // depend on a terminating null.
    for (const kit::Symbols::Symbol& symbol : kit::Symbols::table()) {
        for (int c = 0; c < 5; ++c) {
            const Column& column = columns[c];
            const QRectF box(margin + c * columnWidth, y, 22, row);
            kit::Symbols::paint(painter, box, symbol.name, column.size, column.weight, t.ink2());
            painter.setFont(ui(13.5, column.weight));
            painter.setPen(t.ink());
            painter.drawText(QRectF(box.right() + 4, y, columnWidth - 30, row), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromUtf8(symbol.name.data(), static_cast<qsizetype>(symbol.name.size())));
        }
        y += row;
    }
    // The filled form.
    const QRectF box(margin, y, 22, row);
    // The filled pin is drawn once, in the accent colour, below the table.
    kit::Symbols::paint(painter, box, "pin.fill", 13.44, QFont::Normal, t.accentText());
    painter.setFont(ui(13.5));
    painter.drawText(QRectF(box.right() + 4, y, 200, row), Qt::AlignVCenter, QStringLiteral("pin.fill"));
    return y + row + 8;
}

int paintMarks(QPainter& painter, Theme t, int y) {
    int x = margin;
    // Marks are drawn left to right with 28 px gaps, and each label sits 16 px below its own mark.
    for (const int size : {16, 24, 34, 64, 128}) {
        kit::MulvoMark::paint(painter, QRectF(x, y, size, size), size);
        painter.setFont(ui(11));
        painter.setPen(t.ink3());
        painter.drawText(x, y + size + 16, QString::number(size));
        x += size + 28;
    }
    // The section's height follows the largest mark, 128 px, plus room for its label.
    return y + 128 + 28;
}

// Each heading's return value becomes the start of its section, and each section's return value
// becomes the start of the next heading.
int paintBase(QPainter& painter, Theme t) {
    int y = title(painter, t, margin, QStringLiteral("Mulvo kit"));
    y = paintSwatches(painter, t, heading(painter, t, y, QStringLiteral("Colours")));
    y = paintFonts(painter, t, heading(painter, t, y, QStringLiteral("Fonts")));
    y = paintSymbols(painter, t, heading(painter, t, y, QStringLiteral("Symbols beside 13.5 px text")));
    return paintMarks(painter, t, heading(painter, t, y, QStringLiteral("Mark")));
}

} // namespace

std::vector<Sheet> sheets() {
    // The base sheet is built here with this file's width and painter; the other four come from
    // their own functions, and the list order is the order of the sheets.
    return {{QStringLiteral("base"), width, &paintBase}, controlsSheet(), labelsSheet(), keysSheet(), clipListSheet()};
}

} // namespace mulvo::gallery
