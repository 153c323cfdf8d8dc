#include "app/Paster.h"

#include "platform/linux/x11/XTestPaster.h"

namespace mulvo {

Paster& Paster::shared() {
    static auto* const synthesis = new XTestPaster;
    static auto* const paster = new Paster(*synthesis);
    return *paster;
}

void Paster::pressCommandV(bool shift) {
    if (!allowed()) return;
    const int key = keyCode(U'v', fallbackKeyCode);
    if (ownPasteHook) ownPasteHook();
    synthesis_.pressControl(key, shift);
}

} // namespace mulvo
