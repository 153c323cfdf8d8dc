#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace mulvo {

class XcbConnection;

// The colour the tray host asks its icons to draw with: the foreground of
// _NET_SYSTEM_TRAY_COLORS (red, green, blue, 0-65535 each), published by the
// owner of the screen's tray selection. Absent without a tray or that property.
std::optional<std::array<std::uint16_t, 3>> trayForeground(XcbConnection& x);

} // namespace mulvo
