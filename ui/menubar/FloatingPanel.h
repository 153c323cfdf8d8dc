#pragma once
#include <chrono>

#include <QPointer>
#include <QWidget>

#include "platform/Clock.h"

class QPropertyAnimation;

namespace mulvo {

// A frameless window that floats above the others on every workspace and never
// takes the focus, so the app the user works in stays active behind it. The
// content (setContent) draws the rounded card; with a compositor the corners
// outside it are clear, without one the window is cut to the card's shape.
class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    // The window type the window manager sees: a notification for the corner
    // card, a utility window for the panels that take keys.
    enum class Role { notification, utility };
    // Where a panel stands among the program's floating panels. The window
    // manager keeps them all in one layer above the other windows, so each
    // show stacks the shown ones again: a higher level above a lower one,
    // and among equals the one shown last on top.
    enum class Level { normal = 0, modalPanel = 8, status = 25, popUpMenu = 101 };
    static constexpr qreal cornerRadius = 16;
    // Paints a card's face over the whole of `card`: the background with a
    // hairline stroked inside its edge, as the corner card and its notes have.
    static void paintCardFace(QWidget& card);

    // `title` names the window in window lists, and for the tests.
    FloatingPanel(const QString& title, Role role, QSize size, QWidget* parent = nullptr);
    ~FloatingPanel() override;

    // Takes `content` as the panel's only child, filling it.
    void setContent(QWidget* content);
    // Whether a compositor drew the panel's translucency when it was made.
    bool composited() const { return composited_; }
    Level level() const { return level_; }
    // Takes effect at the next show.
    void setLevel(Level level) { level_ = level; }
    // Readies the native window once, before its first map; present() does
    // it when nobody did before.
    void prepare();
    // Goes through one showing that maps nothing: styles, layouts and show
    // handlers run and the content is painted into the window's own backing
    // store, so that the first real showing costs no more than the next ones.
    void showUnseen();

    // Shows the panel at once, without activating anything, and stacks the
    // shown panels by their levels.
    virtual void present();
    // Shows the panel from clear to opaque over `fade`; at once without a
    // compositor, which window opacity needs.
    void fadeIn(Seconds fade);
    // Fades the panel out, then hides it; at once without a compositor.
    void fadeOut(Seconds fade);
    // Whether it is on screen and not on its way out.
    bool showing() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void animate(qreal to, Seconds fade);
    // Raises every shown panel, lowest level first.
    static void restack();

    Role role_;
    Level level_ = Level::normal;
    std::chrono::steady_clock::time_point shownAt_{};
    bool composited_ = false;
    bool prepared_ = false;
    bool leaving_ = false;
    QPointer<QPropertyAnimation> fade_;
};

} // namespace mulvo
