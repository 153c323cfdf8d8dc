/*
 * Lays a dialog over its whole parent: a backdrop, a centred card, and a picture of the card that
 * stands in for it while a Fade runs. setOpen saves or restores the keyboard focus, places the
 * card and grabs its picture, then starts the fade. Each step of the fade scales the picture and
 * swaps it with the card. While the layer is open, its event and key handlers keep keys and
 * shortcuts from reaching the window behind.
 */
#include "ui/scaffold/ModalLayer.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include "ui/kit/ClipList.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/TabCycle.h"
#include "ui/scaffold/Fade.h"
#include "ui/scaffold/ModalBackdrop.h"

namespace mulvo::window {
namespace {

// The card's picture, scaled about its centre while the layer moves.
class CardPicture final : public QWidget {
public:
    // Transparent to the mouse, so presses during a fade fall through to the backdrop.
    explicit CardPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    QPixmap pixmap;
    QRect at;
    qreal scale = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // At scale 0.96, a 460 by 300 card is drawn 441.6 by 288, centred where the card stands.
        const QSizeF size = QSizeF(at.size()) * scale;
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(at).center());
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    }
};

// Whether `widget` shows the ring of a focus the keyboard gave it; a text
// field shows its focus however it came.
bool showsRing(const QWidget* widget) {
    if (const auto* button = dynamic_cast<const kit::KitButton*>(widget)) return button->showsFocus();
    if (const auto* list = dynamic_cast<const kit::ClipList*>(widget)) return list->showsFocus();
    return true;
}

} // namespace

ModalLayer::ModalLayer(QWidget* card, std::function<void()> dismiss, int ms, QWidget* parent)
    : QWidget(parent),
      dismiss_(std::move(dismiss)),
      backdrop_(new ModalBackdrop(dismiss_, this)),
      card_(card),
      picture_(new CardPicture(this)),
      fade_(new Fade(*this, "modalFade", ms)) {
    card_->setParent(this);
    picture_->hide();
    fade_->step = [this](qreal value) { step(value); };
    // The parent must be non-null: its rect gives the layer its first geometry, and its resizes
    // arrive through this filter.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

void ModalLayer::setOpen(bool open, bool animate) {
    open_ = open;
    QWidget* focused = QApplication::focusWidget();
    // Only a focus outside the layer and in the same window is saved, so opening again while the
    // focus is in the card keeps the first one.
    if (open && focused && !isAncestorOf(focused) && focused->window() == window()) {
        focusBefore_ = focused;
        focusShownBefore_ = showsRing(focused);
    }
    // Before the card hides, which would pass the focus along.
    if (!open && focused && isAncestorOf(focused)) returnFocus();
    place();
    if (animate) {
        // The picture is taken at the card's final place and size, so the fade scales the card as
        // it will stand.
        auto* picture = static_cast<CardPicture*>(picture_);
        picture->pixmap = card_->grab();
        picture->at = card_->geometry();
    }
    fade_->setShown(open, animate);
    // Applied at once, so the card or the picture is set right before the first tween value
    // arrives.
    step(fade_->value());
}

bool ModalLayer::event(QEvent* event) {
    // Accepted here, a key that would trigger a shortcut of the window comes
    // as a plain key press, which the card gets first and the layer swallows.
    if (open_ && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool ModalLayer::focusNextPrevChild(bool next) {
    if (!open_) return QWidget::focusNextPrevChild(next);
    kit::cycleFocus(*card_, next);
    return true;
}

void ModalLayer::keyPressEvent(QKeyEvent* event) {
    if (!open_) return QWidget::keyPressEvent(event);
    // Only a fresh press of Cancel dismisses, so a held Escape does not repeat the call. Every key
    // is accepted, so none reaches the parent.
    if (event->matches(QKeySequence::Cancel) && !event->isAutoRepeat() && dismiss_) dismiss_();
    event->accept();
}

void ModalLayer::keyReleaseEvent(QKeyEvent* event) {
    if (!open_) return QWidget::keyReleaseEvent(event);
    event->accept();
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ModalLayer::resizeEvent(QResizeEvent*) { place(); }

void ModalLayer::returnFocus() {
    QWidget* back = focusBefore_;
    focusBefore_ = nullptr;
    if (back && back->isVisible() && back->isEnabled())
        back->setFocus(focusShownBefore_ ? Qt::TabFocusReason : Qt::OtherFocusReason);
    else if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

void ModalLayer::place() {
    backdrop_->setGeometry(rect());
    picture_->setGeometry(rect());
    card_->ensurePolished();
    // The width is the card's hint kept within its own limits; a ModalCard's fixed width makes all
    // three equal.
    const int width = std::clamp(card_->sizeHint().width(), card_->minimumWidth(), card_->maximumWidth());
    const int height = card_->hasHeightForWidth() ? card_->heightForWidth(width) : card_->sizeHint().height();
    QRect at(0, 0, width, height);
    at.moveCenter(rect().center());
    card_->setGeometry(at);
}

void ModalLayer::step(qreal value) {
    auto* picture = static_cast<CardPicture*>(picture_);
    // At 0 or 1 the fade is at rest: the live card shows and the picture hides. Halfway, at 0.5,
    // the scale is 0.96 + 0.04 × 0.5 = 0.98.
    const bool moving = value > 0 && value < 1;
    picture->scale = startScale + (1 - startScale) * value;
    picture->setVisible(moving);
    card_->setVisible(!moving);
    picture->update();
}

} // namespace mulvo::window
