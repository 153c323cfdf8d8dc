#pragma once
#include <functional>

#include <QAbstractButton>
#include <QSize>
#include <QWidget>

#include "app/ClipParts.h"
#include "platform/Clock.h"
#include "store/Clip.h"

class QVBoxLayout;

namespace mulvo {

class ColorScheme;
class CutLabel;
namespace kit {
class PillButton;
} // namespace kit

// One recent copy in the tray's panel: its kind badge, its title and its age;
// a click anywhere on it is the row's action.
class MenuRow final : public QAbstractButton {
    Q_OBJECT

public:
    MenuRow(const Clip& clip, WallTime now, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hover_ = false;
};

// The panel that drops down from the tray icon: the name and a one-line
// status, the hushed secret now on the clipboard with a button that wipes it,
// the six newest copies (a click puts one back), and the buttons that open
// the main window, open the picker and quit. Drawn again at every change of
// the history, the notice and the picker's shortcut.
class MenuPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize size{320, 380};
    static constexpr int recentRows = 6;

    struct Actions {
        std::function<void()> open;
        std::function<void()> picker;
        std::function<void()> close;
    };

    // The parts outlive the panel.
    MenuPanel(ClipParts parts, Actions actions, QWidget* parent = nullptr);

    // The status line for the history as it stands at `now`.
    static QString status(const std::vector<Clip>& clips, WallTime now);
    // A row's copy is waiting for its answer (a password dialog may be up).
    bool copying() const { return copying_ > 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void fillRecent();
    void copy(const Clip& clip);

    ClipParts parts_;
    Actions actions_;
    CutLabel* status_;
    QWidget* notice_;
    CutLabel* noticeText_;
    QVBoxLayout* recent_;
    kit::PillButton* find_;
    int copying_ = 0;
};

// The panel's root: the palette the UI state chooses for the desktop's
// scheme, around the panel.
class MenuPanelRoot final : public QWidget {
public:
    // `scheme` outlives the root.
    MenuPanelRoot(ClipParts parts, ColorScheme& scheme, MenuPanel::Actions actions, QWidget* parent = nullptr);

    MenuPanel& panel() const { return *panel_; }

private:
    MenuPanel* panel_;
};

} // namespace mulvo
