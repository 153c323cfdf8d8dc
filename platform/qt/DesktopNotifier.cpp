/*
 * Sends one notification per call asynchronously over the session bus, passing the id kept in
 * last_ as the message to replace (zero asks for a new one), and stores the id the service returns
 * so the next call replaces this message.
 */
#include "platform/qt/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/ApplicationID.h"

namespace mulvo {

void DesktopNotifier::notify(const std::string& text, Seconds time, std::function<void(bool shown)> answer) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (answer) answer(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                       service, QStringLiteral("Notify"));
    // Low urgency and transient: a passing word, not kept in the
    // service's history.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar{0})},
                            {QStringLiteral("transient"), true},
                            {QStringLiteral("desktop-entry"),
                             QString::fromUtf8(applicationID.data(), static_cast<qsizetype>(applicationID.size()))}};
    // Notify's arguments in order: app name, id to replace, icon, summary (the text), body,
    // actions, hints, timeout in milliseconds (3 s gives 3000).
    call << QStringLiteral("Mulvo") << *last_ << QString() << QString::fromStdString(text) << QString() << QStringList()
         << hints << static_cast<std::int32_t>(time.count() * 1000);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [last = last_, answer = std::move(answer)](QDBusPendingCallWatcher* done) {
                         const QDBusPendingReply<std::uint32_t> reply = *done;
                         // Deleted later, not now, because the watcher is still emitting its own
                         // finished signal.
                         done->deleteLater();
                         if (!reply.isError()) *last = reply.value();
                         if (answer) answer(!reply.isError());
                     });
}

} // namespace mulvo
