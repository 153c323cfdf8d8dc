// kit-gallery [output-folder] [resource-folder]
//
// Draws every sheet of the kit offscreen in both themes at 1x and 2x, to
// kit-<sheet>-<day|night>@<1|2>x.png, and writes contrast.txt: each text
// colour on each fill it is used on, with its WCAG ratio. For looking at what
// the kit draws; the tests run it once.
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include "Contrast.h"
#include "Sheet.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Typeface.h"

namespace {

using mulvo::Theme;
using namespace mulvo::gallery;

// Tall enough for any sheet; cut to the height it used.
constexpr int canvasHeight = 4000;

bool render(const Sheet& sheet, Theme theme, int ratio, const QString& file) {
    QImage canvas(QSize(sheet.width, canvasHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(theme.bg());
    int height = 0;
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        height = sheet.paint(painter, theme);
    }
    return canvas.copy(0, 0, sheet.width * ratio, std::min(height, canvasHeight) * ratio).save(file);
}

bool writeContrast(const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream text(&out);
    text << "# mode text on fill: ratio (needed)\n";
    for (const Theme theme : {Theme::day, Theme::night})
        for (const ColourPair& pair : colourPairs()) {
            const QColor fore = pair.textColour(theme), back = pair.fillColour(theme);
            text << (theme.dark ? "night " : "day ") << pair.text << ' ' << fore.name().toUpper() << " on " << pair.fill
                 << ' ' << back.name().toUpper() << ": " << QString::number(contrast(fore, back), 'f', 2)
                 << (pair.graphic ? " (3, graphic)\n" : " (4.5)\n");
        }
    text.flush();
    return out.commit();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QDir output(args.size() > 1 ? args[1] : QStringLiteral("."));
    const QString resources = args.size() > 2 ? args[2] : QStringLiteral(MULVO_STAGE_SHARE);
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "kit-gallery: cannot make %s\n", qPrintable(output.path()));
        return 1;
    }
    mulvo::kit::Typeface::registerFonts(resources + QStringLiteral("/Fonts"));
    mulvo::kit::Symbols::setFolder(resources + QStringLiteral("/Icons"));

    bool written = writeContrast(output.filePath(QStringLiteral("contrast.txt")));
    for (const Sheet& sheet : sheets())
        for (const Theme theme : {Theme::day, Theme::night})
            for (const int ratio : {1, 2}) {
                const QString name =
                    QStringLiteral("kit-%1-%2@%3x.png").arg(sheet.name, theme.dark ? "night" : "day").arg(ratio);
                written = render(sheet, theme, ratio, output.filePath(name)) && written;
            }
    if (!written) std::fprintf(stderr, "kit-gallery: could not write every file to %s\n", qPrintable(output.path()));
    return written ? 0 : 1;
}
