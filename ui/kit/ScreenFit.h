#pragma once
#include <optional>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace mulvo::kit {

// Keeps windows and panels on their screen: a saved frame from a larger
// screen, a panel taller than a scaled-up desktop. Coordinates are Qt's
// device-independent ones, so the rule holds at any scale.
namespace ScreenFit {

// The distance floating panels keep from the edges of the available area.
constexpr int margin = 8;
constexpr QMargins panelMargins{margin, margin, margin, margin};

// `wanted` moved, and shrunk where needed, to lie inside `available` less
// `margins`, never shrunk below `minimum`. What still does not fit keeps its
// top left corner inside: title bars and search fields are at the top.
QRect fit(const QRect& wanted, const QRect& available, const QMargins& margins = {}, QSize minimum = {});

// The screen that holds `point`, else the primary screen; null without one.
QScreen* screenAt(QPoint point);
// The available area of that screen; nothing without a screen.
std::optional<QRect> availableAt(QPoint point);

} // namespace ScreenFit
} // namespace mulvo::kit
