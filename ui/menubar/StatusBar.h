#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QObject>
#include <QRect>

#include "app/ClipParts.h"
#include "platform/Clock.h"
#include "platform/FloatingWindow.h"
#include "platform/PointerWatch.h"

class QSystemTrayIcon;

namespace mulvo {

class ColorScheme;
class KeyPanel;
class MenuPanel;

// The program's presence in the tray: the padlock, outlined while nothing is
// hushed and solid while a hushed secret is on the clipboard, and the panel
// that drops down from it on a left or a right click (on Linux a right click
// on a tray icon asks for its menu, and the panel is that menu). The open
// panel takes the keys as the picker does, while the app the user works in
// keeps the focus. A press anywhere outside it closes it. Without a tray host
// the program runs on; the icon appears when a tray starts.
class StatusBar final : public QObject {
    Q_OBJECT

public:
    static constexpr QSize panelSize{320, 380};
    // Between the icon and the panel's near edge.
    static constexpr int panelGap = 6;
    // A press on the icon closes the open panel first; the icon's activation
    // that the same press brings must not open it again. It comes once the
    // window manager lets the press through, which a busy desktop can hold
    // back well past a moment: it is waited for this long.
    static constexpr std::chrono::seconds closingPressLimit{5};
    // Where the tray cannot tell the icon's place, any press outside may have
    // been on it: an activation this soon after it is taken for its own.
    static constexpr std::chrono::milliseconds reopenGuard{300};

    // Everything given outlives the status bar.
    StatusBar(ClipParts parts, ColorScheme& scheme, PointerWatch& pointer, QObject* parent = nullptr);
    ~StatusBar() override;

    // Set before install(); both do nothing until set.
    std::function<void()> openWindow = [] {};
    std::function<void()> openPicker = [] {};

    // Shows the icon and starts following the watcher's notice; once.
    void install();

    // Opens the panel, or closes it when it is open.
    void toggle();
    void open();
    void close();

    // Null until install().
    QSystemTrayIcon* item() const { return item_; }
    // Null until the first open().
    KeyPanel* panel() const { return panel_.get(); }
    MenuPanel* menu() const { return menu_; }
    // Whether the padlock shows a hushed secret.
    bool filled() const { return filled_; }
    // What the padlock is drawn with: the foreground the tray host publishes,
    // else the palette's window text.
    QColor color();

    // The panel's frame for an icon at `icon` (a point's rectangle at the
    // pointer when the tray gives none) on a screen of `frame` with
    // `available` area: centred under the icon, or above it when the icon sits
    // in the lower half of the screen, and inside the available area, a
    // margin off its edges but the tray's. `size` is the panel's, which grows
    // past panelSize when its content needs more.
    static QRect panelFrame(const QRect& icon, const QRect& frame, const QRect& available, QSize size = panelSize);

private:
    // Follows Watcher::hidden().
    void watch();
    void draw();
    void makePanel();
    // Sizes the panel to its content and hangs it from the icon.
    void place();
    void pressed(const PointerWatch::Press& press);

    ClipParts parts_;
    ColorScheme& scheme_;
    PointerWatch& pointer_;
    QSystemTrayIcon* item_ = nullptr; // a child
    std::unique_ptr<KeyPanel> panel_;
    MenuPanel* menu_ = nullptr; // the panel's
    int listening_ = 0;
    // When a press on the icon closed the panel, while its activation is to come.
    std::optional<std::chrono::steady_clock::time_point> closingPress_;
    // When a press closed the panel while the icon's place was unknown.
    std::chrono::steady_clock::time_point closedBlind_{};
    bool filled_ = false;
    TrayColors trayColors_;
};

} // namespace mulvo
