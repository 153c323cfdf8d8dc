#include "platform/qt/PortalColorScheme.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace mulvo {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");
// A portal that is slow to start must not hold up the program's start for long.
constexpr int readTimeoutMs = 1000;

// The portal's answer, read with ReadOne, or with Read on portals older than it.
std::optional<Brightness> readPortal(const QDBusConnection& bus) {
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QString::fromLatin1(method));
        call << group << key;
        const QDBusMessage reply = bus.call(call, QDBus::Block, readTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return PortalColorScheme::fromPortal(reply.arguments().first());
    }
    return std::nullopt;
}
} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      portal_(readPortal(bus)),
      current_(portal_.value_or(fromPalette())) {
    // The slot's types are looked up by name: a read that came back would have
    // made the variant's known, but one the portal did not answer (slow to
    // start, or refusing) leaves it unknown, and the connection would fail.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Not qApp: a core application (a test's) is no QGuiApplication.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

Brightness PortalColorScheme::current() const { return current_; }

void PortalColorScheme::onChange(Changed changed) { changed_ = std::move(changed); }

std::optional<Brightness> PortalColorScheme::fromPortal(const QVariant& value) {
    QVariant inner = value;
    // Read wraps the value in one more variant than ReadOne and the signal.
    while (inner.canConvert<QDBusVariant>() && inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    bool isNumber = false;
    const uint scheme = inner.toUInt(&isNumber);
    if (!isNumber) return std::nullopt;
    if (scheme == 1) return Brightness::dark;
    if (scheme == 2) return Brightness::light;
    return std::nullopt;
}

bool PortalColorScheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) update(portal_);
    return QObject::eventFilter(watched, event);
}

void PortalColorScheme::settingChanged(const QString& changedGroup, const QString& changedKey,
                                       const QDBusVariant& value) {
    if (changedGroup == group && changedKey == key) update(fromPortal(value.variant()));
}

void PortalColorScheme::update(std::optional<Brightness> portal) {
    portal_ = portal;
    const Brightness next = portal_.value_or(fromPalette());
    if (next == current_) return;
    current_ = next;
    if (changed_) changed_(current_);
}

Brightness PortalColorScheme::fromPalette() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Brightness::light;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

} // namespace mulvo
