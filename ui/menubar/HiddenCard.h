#pragma once
#include <memory>

#include <QObject>
#include <QPoint>
#include <QRect>

#include "platform/Clock.h"
#include "ui/menubar/HiddenCardView.h"

namespace mulvo {

class ColorScheme;
class FloatingPanel;
struct HiddenNotice;

// Shows the corner card in the top-right corner of the screen the user works
// on when a secret is hushed, fades it in and out, hides it by itself and
// keeps it up while the pointer rests on it. The card never takes the keys or
// the focus. One for the life of the program, on the main thread.
class HiddenCard final : public QObject {
    Q_OBJECT

public:
    static constexpr QSize size = HiddenCardView::cardSize;
    static constexpr int rightInset = 14;
    static constexpr int topInset = 10;
    static constexpr Seconds fadeIn{0.18};
    static constexpr Seconds fadeOut{0.2};
    static constexpr Seconds shownFor{7};
    static constexpr Seconds afterLeaving{3};
    static constexpr const char* title = "Mulvo corner card";

    // Everything given outlives the card.
    HiddenCard(HiddenCardView::Services services, ColorScheme& scheme, QObject* parent = nullptr);
    ~HiddenCard() override;

    // The card's window once made at the first show, else null.
    FloatingPanel* window() const { return panel_.get(); }

    // Shows the card, unless the setting turns it off; it shows the watcher's
    // current notice, whichever notice is given.
    void show(const HiddenNotice& notice);
    // Hides the card `after` from now, in place of any hide pending.
    void scheduleHide(Seconds after);
    // Fades the card out now, when it is up; a pending hide stays.
    void hide();

    // Where the card's top-left corner goes on a screen with `available` area.
    static QPoint corner(const QRect& available);

private:
    void make();
    void place();
    void hovered(bool inside);

    HiddenCardView::Services services_;
    ColorScheme& scheme_;
    std::unique_ptr<FloatingPanel> panel_;
    TimerHandle hideTask_;
};

} // namespace mulvo
