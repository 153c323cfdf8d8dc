#pragma once
#include <functional>

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace mulvo::window {

class Fade;
class ModalBackdrop;

// A dialog over all of its parent: the backdrop, whose press calls
// `dismiss`, and the card centred above it. It fades in and out with the card
// growing from 96 % about its centre, drawn from a picture of the card while
// it moves. Hidden until opened. While open it holds the keyboard as a dialog
// window would: Tab and Shift+Tab go round the card's controls, Escape calls
// `dismiss`, and no other key, nor a shortcut of the window, reaches what lies
// behind. On closing, the keyboard focus goes back to
// the widget that held it when the layer opened, looking as it did then; when
// that one is gone or hidden, no widget keeps it, so that the focus never
// lands on the next one along (the sidebar's first page, say) with its ring.
class ModalLayer final : public QWidget {
public:
    static constexpr qreal startScale = 0.96;

    // Takes over `card`; `ms` is the length of the fade.
    ModalLayer(QWidget* card, std::function<void()> dismiss, int ms, QWidget* parent);

    void setOpen(bool open, bool animate = true);
    QWidget* card() const { return card_; }
    ModalBackdrop* backdrop() const { return backdrop_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void step(qreal value);
    void returnFocus();

    std::function<void()> dismiss_;
    bool open_ = false;
    ModalBackdrop* backdrop_;
    QWidget* card_;
    QWidget* picture_;
    Fade* fade_;
    QPointer<QWidget> focusBefore_;
    bool focusShownBefore_ = false;
};

} // namespace mulvo::window
