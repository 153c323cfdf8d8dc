#pragma once
#include "ui/kit/Symbols.h"
#include "ui/kit/Typeface.h"
#include "support/Paths.h"

namespace mulvo::test {

// The staged fonts and icons, registered before the first font is asked for.
inline void useStagedKitResources() {
    static const bool done = [] {
        kit::Typeface::registerFonts(QString::fromStdString(mulvo::test::stagePath("share/mulvo/Fonts").string()));
        kit::Symbols::setFolder(QString::fromStdString(mulvo::test::stagePath("share/mulvo/Icons").string()));
        return true;
    }();
    (void)done;
}

} // namespace mulvo::test
