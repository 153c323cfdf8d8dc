#pragma once
#include <functional>
#include <vector>

#include <QSize>
#include <QWidget>

#include "app/ClipParts.h"
#include "platform/Clock.h"
#include "store/Clip.h"
#include "ui/kit/KitButton.h"

class QAbstractButton;

class QVBoxLayout;

namespace mulvo {

class ColorScheme;
class CutLabel;
namespace kit {
class InkLabel;
class PillButton;
} // namespace kit

// One recent copy in the tray's panel: its kind badge, its title and its age;
// a click anywhere on it is the row's action. Lit under the pointer and with
// the keyboard's focus.
class MenuRow final : public kit::KitButton {
    Q_OBJECT

public:
    MenuRow(const Clip& clip, WallTime now, QWidget* parent = nullptr);

    const Uuid& clip() const { return clip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Uuid clip_;
};

// The panel that drops down from the tray icon: the name and a one-line
// status, the hushed secret now on the clipboard with a button that wipes it,
// the six newest copies (a click puts one back), and the buttons that open
// the main window, open the picker and quit. Drawn again at every change of
// the history, the notice and the picker's shortcut.
//
// The keys come to the panel itself (the tray's panel holds the keyboard
// grabbed to it): Tab and Shift+Tab go round its buttons and rows in reading
// order, Space and Return press the one with the focus and Escape closes.
class MenuPanel final : public QWidget {
    Q_OBJECT

public:
    // Its size at the least; taller when its rows and notice need more.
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
    // What Tab goes through, in reading order: the wipe button while there is
    // a notice, the rows, then the buttons at the bottom.
    std::vector<kit::KitButton*> stops() const;

Q_SIGNALS:
    // A row's copy waits for the desktop's password dialog, which needs the
    // keyboard (true); no copy waits any more (false).
    void copyingChanged(bool copying);
    // The panel took another height, so that no row and no notice is cut.
    void sizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void fillRecent();
    // The height its content needs, and never less than `size`.
    void fit();
    void copy(const Clip& clip);
    // The stop of `order` that the keyboard chose, else its end.
    std::vector<kit::KitButton*>::const_iterator chosen(const std::vector<kit::KitButton*>& order) const;

    ClipParts parts_;
    Actions actions_;
    CutLabel* status_;
    QWidget* notice_;
    kit::InkLabel* noticeText_;
    QVBoxLayout* recent_;
    std::vector<MenuRow*> rows_;
    kit::PillButton* wipe_;
    kit::PillButton* open_;
    kit::PillButton* find_;
    kit::PillButton* quit_;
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
