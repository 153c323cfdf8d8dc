#pragma once
#include <string>

#include "support/DesktopSupport.h"

namespace mulvo::test {

// Sets the desktop's colour scheme as its settings app does, in GSettings,
// which the GTK portal backend serves as org.freedesktop.appearance, and waits
// until the portal, asked by another program, serves it: as on a desktop that
// is running, where the portal is up before anyone asks. `scheme` is
// "prefer-dark" or "prefer-light".
inline bool preferScheme(const std::string& scheme) {
    runOutside("gsettings", {"set", "org.gnome.desktop.interface", "color-scheme", QString::fromStdString(scheme)});
    if (runOutside("gsettings", {"get", "org.gnome.desktop.interface", "color-scheme"}) != "'" + scheme + "'\n")
        return false;
    const std::string answer = scheme == "prefer-dark" ? "uint32 1" : "uint32 2";
    return waitUntil([&] {
        return runOutside("gdbus",
                          {"call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                           "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.portal.Settings.Read",
                           "org.freedesktop.appearance", "color-scheme"})
                   .find(answer) != std::string::npos;
    });
}

} // namespace mulvo::test
