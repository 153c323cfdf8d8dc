#pragma once
#include <optional>

#include <QDBusConnection>
#include <QObject>

#include "platform/ColorScheme.h"

class QDBusVariant;

namespace mulvo {

// The desktop's colour scheme from the settings portal
// (org.freedesktop.appearance color-scheme), followed on change. Without a
// portal, or when it states no preference, the lightness of the application
// palette's window colour decides, so desktops that only theme the palette
// still get the dark look. The portal is read once, when this is made: it
// answers no reader that is not dumpable (it looks at the reader's
// /proc/<pid>/root), so make this before `CoreDumps::forbid()`; its change
// signals reach any listener.
class PortalColorScheme final : public QObject, public ColorScheme {
    Q_OBJECT

public:
    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    Brightness current() const override;
    void onChange(Changed changed) override;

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
    Brightness current_;
    Changed changed_;
};

} // namespace mulvo
