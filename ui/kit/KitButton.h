#pragma once
#include <QAbstractButton>

namespace mulvo::kit {

// A clickable control of the kit: Tab reaches it and Space presses it, and so
// does Return while the button shows its focus (a focus no ring shows, as the
// window's activation gives, is no answer a stray Return should give). It
// shows its hover look while the pointer is over it or while it holds a focus
// the keyboard gave it, so that Tab shows where it is; a focus that merely
// came with the window's activation shows nothing. Over that look the
// keyboard focus draws the kit's focus ring along the button's edge.
class KitButton : public QAbstractButton {
public:
    // The corners of a button that says nothing else.
    static constexpr qreal focusCorner = 8;

    explicit KitButton(QWidget* parent = nullptr);

    bool pointerOver() const { return pointerOver_; }
    bool showsFocus() const { return focusShown_ && hasFocus(); }
    bool isLit() const { return pointerOver() || showsFocus(); }

protected:
    // When isLit() may have changed; repaints unless overridden.
    virtual void litChanged() { update(); }
    // The corner radius of the button's outline, which the focus ring follows.
    virtual qreal focusRadius() const { return focusCorner; }

    // Paints the focus ring over what paintEvent() drew.
    bool event(QEvent* event) override;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool pointerOver_ = false;
    bool focusShown_ = false;
};

} // namespace mulvo::kit
