/*
 * Reads the tray host's preferred icon colour over X. TrayColors::foreground answers only when Qt
 * runs on xcb. It opens one XcbConnection on its first call and keeps it for later calls, then
 * hands it to trayForeground, which reads the colour property from whoever owns the tray selection
 * of that connection's screen.
 */
#include "platform/linux/x11/TrayColors.h"

#include <cstring>
#include <string>

#include <QGuiApplication>

#include "platform/FloatingWindow.h"
#include "platform/linux/x11/XcbConnection.h"

namespace mulvo {

std::optional<std::array<std::uint16_t, 3>> trayForeground(XcbConnection& x) {
    if (!x.ok()) return std::nullopt;
    const xcb_window_t tray = x.selectionOwner(x.atom("_NET_SYSTEM_TRAY_S" + std::to_string(x.screen())));
    if (tray == XCB_NONE) return std::nullopt;
    const auto colors = x.property(tray, x.atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL);
    // Foreground, error, warning and success, three components each.
    if (!colors || colors->size() < 3 * sizeof(std::uint32_t)) return std::nullopt;
    std::array<std::uint32_t, 3> values{};
    std::memcpy(values.data(), colors->data(), sizeof(values));
    std::array<std::uint16_t, 3> rgb{};
    // Each component arrives as a 32-bit CARDINAL and keeps only its low 16 bits, so 0x0000ffff
    // gives 65535.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint16_t>(values[i] & 0xffff);
    return rgb;
}

TrayColors::TrayColors() = default;
TrayColors::~TrayColors() = default;

std::optional<std::array<std::uint16_t, 3>> TrayColors::foreground() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    if (!x_) x_ = std::make_unique<XcbConnection>();
    return trayForeground(*x_);
}

} // namespace mulvo
