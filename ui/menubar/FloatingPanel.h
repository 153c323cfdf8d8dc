#pragma once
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
    static constexpr qreal cornerRadius = 16;

    // `title` names the window in window lists, and for the tests.
    FloatingPanel(const QString& title, Role role, QSize size, QWidget* parent = nullptr);
    ~FloatingPanel() override;

    // Takes `content` as the panel's only child, filling it.
    void setContent(QWidget* content);
    // Whether a compositor drew the panel's translucency when it was made.
    bool composited() const { return composited_; }
    // Readies the native window once, before its first map; present() does
    // it when nobody did before.
    void prepare();

    // Shows the panel at once, without activating anything.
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

    Role role_;
    bool composited_ = false;
    bool prepared_ = false;
    bool leaving_ = false;
    QPointer<QPropertyAnimation> fade_;
};

} // namespace mulvo
