#include "ui/kit/Font.h"

#include <QFontDatabase>

#include "ui/kit/Typeface.h"

namespace mulvo::kit::Font {
namespace {

// Qt reports 96 dpi and carries display scaling in the device pixel ratio, so
// a pixel size is 72/96 of a point.
void setSize(QFont& font, qreal size) { font.setPointSizeF(size * 72 / 96); }

// One static face, asked by its style with its own weight: a heavier weight
// asked of it would be emboldened by the font engine.
QFont face(const char* family, const char* style, QFont::Weight weight, qreal size, bool italic = false) {
    QFont font(QString::fromLatin1(family));
    font.setStyleName(QString::fromLatin1(style));
    font.setWeight(weight);
    font.setItalic(italic);
    setSize(font, size);
    return font;
}

bool hasDejaVuMono() {
    static const bool present = QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"));
    return present;
}

} // namespace

QFont ui(qreal size, QFont::Weight weight) {
    if (!Typeface::available()) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(weight);
        setSize(font, size);
        return font;
    }
    if (weight == QFont::Medium) return face(Typeface::sansFamily, "Medium", QFont::Medium, size);
    if (weight >= QFont::DemiBold) return face(Typeface::sansFamily, "SemiBold", QFont::DemiBold, size);
    return face(Typeface::sansFamily, "Regular", QFont::Normal, size);
}

QFont serif(qreal size, QFont::Weight weight, bool italic) {
    if (!Typeface::serifAvailable()) {
        QFont font(QStringLiteral("serif"));
        font.setStyleHint(QFont::Serif);
        font.setWeight(weight);
        font.setItalic(italic);
        setSize(font, size);
        return font;
    }
    if (italic) return face(Typeface::serifFamily, "Italic", QFont::Normal, size, true);
    if (weight == QFont::DemiBold || weight == QFont::Bold)
        return face(Typeface::serifFamily, "SemiBold", QFont::DemiBold, size);
    return face(Typeface::serifFamily, "Regular", QFont::Normal, size);
}

QFont mono(qreal size, QFont::Weight weight) {
    QFont font = hasDejaVuMono() ? QFont(QStringLiteral("DejaVu Sans Mono"))
                                 : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferNoShaping);
    setSize(font, size);
    return font;
}

} // namespace mulvo::kit::Font
