#include "ui/kit/ScreenFit.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QScreen>

namespace mulvo::kit::ScreenFit {
namespace {

// One axis: the length shrunk to the room but not below the least, then the
// start moved in; a length larger than the room starts where the room does.
std::pair<int, int> along(int start, int length, int roomStart, int room, int least) {
    const int fitted = std::min(length, std::max(room, least));
    return {std::clamp(start, roomStart, std::max(roomStart, roomStart + room - fitted)), fitted};
}

} // namespace

QRect fit(const QRect& wanted, const QRect& available, const QMargins& margins, QSize minimum) {
    const QRect room = available.marginsRemoved(margins);
    const auto [x, width] = along(wanted.x(), wanted.width(), room.x(), std::max(0, room.width()), minimum.width());
    const auto [y, height] = along(wanted.y(), wanted.height(), room.y(), std::max(0, room.height()), minimum.height());
    return {x, y, width, height};
}

QScreen* screenAt(QPoint point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

std::optional<QRect> availableAt(QPoint point) {
    const QScreen* screen = screenAt(point);
    if (!screen) return std::nullopt;
    return screen->availableGeometry();
}

} // namespace mulvo::kit::ScreenFit
