#pragma once
#include <sstream>
#include <string>

#include "support/DesktopSupport.h"

namespace mulvo::test {

// Whether the desktop's tray host (trayer) holds a window named Mulvo: the
// program follows the clipboard by then.
inline bool inTray() {
    std::istringstream trays(runOutside("xdotool", {"search", "--class", "trayer"}));
    std::string id;
    while (trays >> id)
        if (runOutside("xwininfo", {"-tree", "-id", QString::fromStdString(id)}).find("\"Mulvo\"") != std::string::npos)
            return true;
    return false;
}

} // namespace mulvo::test
