#pragma once
#include <optional>

#include <QSize>
#include <QWidget>

#include "platform/Clock.h"

class QHBoxLayout;

namespace mulvo {

class ClipLog;
class ColorScheme;
class Preferences;
class UIState;
class Watcher;
namespace kit {
class InkLabel;
class ProgressLine;
} // namespace kit

// The corner card: which kind of secret was hushed and where it was copied,
// the countdown to its wipe with a line that drains, and the buttons that wipe
// it now, keep it five minutes more or copy the text without its keys. It
// always shows the watcher's current notice; once a second only the countdown
// and its line are drawn again. Once the secret is wiped there is nothing left
// to do to it: the card says so, shorter and without those buttons.
class HiddenCardView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize cardSize{350, 168};
    static constexpr Seconds tickInterval{1};

    // What the card reads and drives; all outlive it.
    struct Services {
        const ClipLog& log; // the notice's clip
        Watcher& watcher;
        Preferences& preferences;
        UIState& ui; // the root's palette
        Clock& clock;
        Scheduler& scheduler;
    };

    explicit HiddenCardView(Services services, QWidget* parent = nullptr);
    ~HiddenCardView() override;

Q_SIGNALS:
    // True when the pointer enters the card, false when it leaves.
    void hoverChanged(bool inside);
    // The close button, or a button whose action ends the card's use.
    void closeRequested();
    // The card took another height: shorter once the secret is wiped.
    void sizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The title, source line and buttons, for a changed notice, history or setting.
    void refresh();
    // The countdown and its line.
    void tick();
    // The buttons for a notice (with "Copy without keys" when `offerClean`),
    // none without one.
    enum class Buttons { none, two, three };
    void setButtons(Buttons buttons);
    void setHeight(int height);

    const ClipLog& log_;
    Watcher& watcher_;
    Preferences& preferences_;
    Clock& clock_;
    Scheduler& scheduler_;
    QWidget* title_;
    QWidget* source_;
    kit::InkLabel* countdown_;
    kit::ProgressLine* line_;
    QHBoxLayout* buttons_;
    std::optional<Buttons> buttonsShown_;
    // The kind of the last notice, which the card names after its wipe.
    QString lastKind_ = "Secret";
    TimerHandle ticks_;
};

// The card's root: the palette chosen by the UI state for the desktop's
// scheme, around the card.
class HiddenCardRoot final : public QWidget {
public:
    // `scheme` outlives the root.
    HiddenCardRoot(HiddenCardView::Services services, ColorScheme& scheme, QWidget* parent = nullptr);

    HiddenCardView& view() const { return *view_; }

private:
    HiddenCardView* view_;
};

} // namespace mulvo
