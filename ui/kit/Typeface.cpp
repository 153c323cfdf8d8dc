/*
 * Registers the bundled faces and tells, once per process, whether each family has a Regular
 * style.
 */
#include "ui/kit/Typeface.h"

#include <QFontDatabase>
#include <QStringList>

namespace mulvo::kit::Typeface {
namespace {

bool hasRegular(const char* family) { return QFontDatabase::styles(QString::fromLatin1(family)).contains("Regular"); }

} // namespace

void registerFonts(const QString& folder) {
    for (const char* file : {"Fraunces-Regular.ttf", "Fraunces-SemiBold.ttf", "Fraunces-Italic.ttf",
                             "DMSans-Regular.ttf", "DMSans-Medium.ttf", "DMSans-SemiBold.ttf"})
        QFontDatabase::addApplicationFont(folder + '/' + QLatin1String(file));
}

bool available() {
    // A function-local static: the first call fixes the answer, and fonts registered later do not
    // change it.
    static const bool present = hasRegular(sansFamily);
    return present;
}

bool serifAvailable() {
    static const bool present = hasRegular(serifFamily);
    return present;
}

} // namespace mulvo::kit::Typeface
