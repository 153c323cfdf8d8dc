#include "app/Paster.h"

namespace mulvo {

void Paster::pressCommandV(bool shift) {
    if (!allowed()) return;
    const int key = keyCode(U'v', fallbackKeyCode);
    if (ownPasteHook) ownPasteHook();
    synthesis_.pressControl(key, shift);
}

} // namespace mulvo
