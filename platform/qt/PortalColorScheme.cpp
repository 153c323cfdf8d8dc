#include "platform/qt/PortalColorScheme.h"

#include <cstdio>

#include <QDBusError>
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
// The reader holds up nothing: it may wait for a portal started with the
// session as long as the bus waits for a service to start.
constexpr int readTimeoutMs = 25000;

// The portal's answer, read with ReadOne, or with Read on portals older than
// it; a portal that did not answer in time is not asked again.
std::optional<Brightness> readPortal(const QDBusConnection& bus) {
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QString::fromLatin1(method));
        call << group << key;
        const QDBusMessage reply = bus.call(call, QDBus::Block, readTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return PortalColorScheme::fromPortal(reply.arguments().first());
        if (QDBusError(reply).type() != QDBusError::UnknownMethod) break;
    }
    return std::nullopt;
}

constexpr char darkWord[] = "dark";
constexpr char lightWord[] = "light";
} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), current_(fromPalette()) {
    // The slot's types are looked up by name, and no read here has made the
    // variant's known: without this the connection would fail.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Not qApp: a core application (a test's) is no QGuiApplication.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

PortalColorScheme::~PortalColorScheme() {
    // A reader still waiting for the portal ends with the program, quietly.
    if (!reader_) return;
    reader_->disconnect(this);
    reader_->kill();
    reader_->waitForFinished();
}

Brightness PortalColorScheme::current() const { return current_; }

void PortalColorScheme::onChange(Changed changed) { changed_ = std::move(changed); }

void PortalColorScheme::readThrough(const QString& program, const QStringList& arguments) {
    if (reader_) return;
    auto* reader = new QProcess(this);
    reader_ = reader;
    reader->setStandardInputFile(QProcess::nullDevice());
    reader->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(reader, &QProcess::finished, this, [this, reader] {
        const QByteArray said = reader->readAllStandardOutput().trimmed();
        reader->deleteLater();
        if (heard_) return;
        if (said == darkWord)
            update(Brightness::dark);
        else if (said == lightWord)
            update(Brightness::light);
    });
    connect(reader, &QProcess::errorOccurred, this, [reader](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) reader->deleteLater();
    });
    reader->start(program, arguments);
}

void PortalColorScheme::answer() {
    const std::optional<Brightness> portal = readPortal(QDBusConnection::sessionBus());
    if (portal) std::puts(*portal == Brightness::dark ? darkWord : lightWord);
}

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
    if (changedGroup != group || changedKey != key) return;
    heard_ = true;
    update(fromPortal(value.variant()));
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
