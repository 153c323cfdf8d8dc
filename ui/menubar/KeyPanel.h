#pragma once
#include <chrono>

#include <QPointer>
#include <QTimer>

#include "platform/PointerWatch.h"
#include "ui/menubar/FloatingPanel.h"

namespace mulvo {

// A floating panel that takes the keyboard while the app the user works in
// keeps the focus and stays active, so a paste sent after the panel closes
// lands there. It holds the keys through a keyboard grab rather than the focus,
// and lets go when it hides or when a button is pressed outside it.
class KeyPanel : public FloatingPanel {
    Q_OBJECT

public:
    // The server refuses the grab until the window manager has mapped the
    // window: it is taken as the window is exposed, so keys typed right after
    // the panel appears reach it. The global hot key's passive grab may still
    // hold the keyboard then, until the user lets go of the keys: a grab
    // refused while the window is on screen is tried again this often, this long.
    static constexpr std::chrono::milliseconds retryInterval{20};
    static constexpr std::chrono::milliseconds retryLimit{1000};
    // The window titles of the panels that take keys: window lists and tests
    // find them by these.
    static constexpr const char* pickerTitle = "Mulvo picker";
    static constexpr const char* guardTitle = "Mulvo paste guard";
    static constexpr const char* menuTitle = "Mulvo menu";

    // `pointer` outlives the panel.
    KeyPanel(PointerWatch& pointer, const QString& title, QSize size, QWidget* parent = nullptr);
    ~KeyPanel() override;

    // The widget that receives the typed keys; the panel itself until set.
    void setKeyWidget(QWidget* widget);
    // Shows the panel and takes the keys.
    void present() override;

    // Takes the keyboard now, or as soon as the server grants it.
    void takeKeys();
    // Hands the keyboard back, say to the desktop's password dialog, without
    // resigning; presses outside go unheeded until takeKeys().
    void releaseKeys();
    // Whether the keyboard grab is held.
    bool hasKeys() const { return held_; }

Q_SIGNALS:
    // The panel stopped taking keys: it hid, or a press fell outside it.
    void resignedKey();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tryGrab();
    // Takes the keyboard, or keeps trying while another client holds it.
    void grabOrRetry();
    void pressed(const PointerWatch::Press& press);
    void resign();

    PointerWatch& pointer_;
    QPointer<QWidget> keyWidget_;
    QTimer retry_;
    std::chrono::steady_clock::time_point retryUntil_{};
    int listening_ = 0;
    bool held_ = false;
    bool wanted_ = false;
};

} // namespace mulvo
