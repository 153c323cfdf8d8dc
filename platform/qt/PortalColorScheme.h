#pragma once
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QProcess>

#include "platform/ColorScheme.h"

class QDBusVariant;

namespace mulvo {

// The desktop's colour scheme from the settings portal
// (org.freedesktop.appearance color-scheme), followed on change. Without a
// portal, or when it states no preference, the lightness of the application
// palette's window colour decides, so desktops that only theme the palette
// still get the dark look.
//
// The portal answers no reader that is not dumpable (it looks at the reader's
// /proc/<pid>/root), and one that is not running yet may take seconds to
// answer; its change signals reach any listener at once. So the value is read
// by a short-lived child program (`readThrough`), which holds nothing worth
// guarding, while the program goes on starting, locked, and follows the
// signals from the start.
class PortalColorScheme final : public QObject, public ColorScheme {
    Q_OBJECT

public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~PortalColorScheme() override;
    PortalColorScheme(const PortalColorScheme&) = delete;
    PortalColorScheme& operator=(const PortalColorScheme&) = delete;

    Brightness current() const override;
    void onChange(Changed changed) override;

    // Starts `program` with `arguments`, a reader that prints what `answer`
    // prints, and takes its answer when it comes; a change signal heard before
    // then is newer and stays.
    void readThrough(const QString& program, const QStringList& arguments);
    // The reader's side: asks the session bus's portal once, waiting as long
    // as the portal takes to start, and prints "dark", "light" or nothing to
    // standard output. Needs a core application.
    static void answer();

    // The portal's value: 1 prefers dark, 2 prefers light, anything else none.
    static std::optional<Brightness> fromPortal(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void update(std::optional<Brightness> portal);
    static Brightness fromPalette();

    std::optional<Brightness> portal_;
    bool heard_ = false; // a change signal came
    QPointer<QProcess> reader_;
    Brightness current_;
    Changed changed_;
};

} // namespace mulvo
