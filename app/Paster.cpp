#include "app/Paster.h"

namespace mulvo {

bool Paster::pressCommandV(std::uint32_t window, bool shift) {
    if (!allowed()) return false;
    const int key = keyCode(U'v', fallbackKeyCode);
    return synthesis_.pressControl(key, shift, window, [this] {
        if (ownPasteHook) ownPasteHook();
    });
}

} // namespace mulvo
