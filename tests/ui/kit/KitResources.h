#pragma once
#include "ui/kit/Symbols.h"
#include "ui/kit/Typeface.h"

namespace mulvo::test {

// The staged fonts and icons, registered before the first font is asked for.
inline void useStagedKitResources() {
    static const bool done = [] {
        kit::Typeface::registerFonts(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Fonts"));
        kit::Symbols::setFolder(QStringLiteral(MULVO_STAGE_DIR "/share/mulvo/Icons"));
        return true;
    }();
    (void)done;
}

} // namespace mulvo::test
