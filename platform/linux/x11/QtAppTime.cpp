#include "platform/linux/x11/QtAppTime.h"

#include <cstdint>

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace mulvo::QtAppTime {

std::optional<xcb_timestamp_t> get() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    return static_cast<xcb_timestamp_t>(
        reinterpret_cast<std::uintptr_t>(native->nativeResourceForScreen("apptime", screen)));
}

bool set(xcb_timestamp_t serverTime) {
    const std::optional<xcb_timestamp_t> now = get();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!now || !native) return false;
    using SetTime = void (*)(QScreen*, xcb_timestamp_t);
    // Handed out under a general type; through void(*)() the cast is a plain one.
    const auto setTime =
        reinterpret_cast<SetTime>(reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    if (!setTime) return false;
    // Qt takes a time only when it is ahead of its own, counted round the
    // 32-bit clock, so one stamped ahead is walked forward to the server's in
    // steps shorter than half the circle.
    const xcb_timestamp_t ahead = serverTime - *now;
    for (const xcb_timestamp_t step : {ahead / 3, ahead / 3 * 2, ahead})
        if (step != 0) setTime(QGuiApplication::primaryScreen(), *now + step);
    return get() == serverTime;
}

} // namespace mulvo::QtAppTime
