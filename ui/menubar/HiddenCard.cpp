#include "ui/menubar/HiddenCard.h"

#include <QCursor>
#include <QPointer>

#include "ui/kit/ScreenFit.h"
#include "ui/menubar/FloatingPanel.h"
#include "watch/Preferences.h"

namespace mulvo {

HiddenCard::HiddenCard(HiddenCardView::Services services, ColorScheme& scheme, QObject* parent)
    : QObject(parent),
      services_(services),
      scheme_(scheme) {}

HiddenCard::~HiddenCard() { hideTask_.cancel(); }

QPoint HiddenCard::corner(const QRect& available) {
    const QRect wanted(available.x() + available.width() - size.width() - rightInset, available.y() + topInset,
                       size.width(), size.height());
    // A screen narrower than the card still shows its left side, where the
    // kind and the countdown are.
    return kit::ScreenFit::fit(wanted, available, kit::ScreenFit::panelMargins, size).topLeft();
}

void HiddenCard::show(const HiddenNotice&) {
    if (!services_.preferences.showCard()) return;
    if (!panel_) make();
    // Window sharing has no X11 form: nothing keeps a window out of a capture.
    place();
    panel_->fadeIn(fadeIn);
    scheduleHide(shownFor);
}

void HiddenCard::make() {
    panel_ = std::make_unique<FloatingPanel>(title, FloatingPanel::Role::notification, size);
    panel_->setLevel(FloatingPanel::Level::status);
    auto* root = new HiddenCardRoot(services_, scheme_);
    panel_->setContent(root);
    connect(&root->view(), &HiddenCardView::hoverChanged, this, &HiddenCard::hovered);
    connect(&root->view(), &HiddenCardView::closeRequested, this, &HiddenCard::hide);
    // Its top-right corner stays where it is.
    connect(&root->view(), &HiddenCardView::sizeChanged, panel_.get(),
            [panel = panel_.get()](QSize shown) { panel->setFixedSize(shown); });
    panel_->setFixedSize(root->view().size());
}

void HiddenCard::place() {
    // The screen under the pointer holds the window the user works in.
    if (const auto area = kit::ScreenFit::availableAt(QCursor::pos())) panel_->move(corner(*area));
}

void HiddenCard::scheduleHide(Seconds after) {
    hideTask_.cancel();
    hideTask_ = services_.scheduler.after(after, [self = QPointer<HiddenCard>(this)] {
        if (self) self->hide();
    });
}

void HiddenCard::hide() {
    if (panel_ && panel_->isVisible()) panel_->fadeOut(fadeOut);
}

void HiddenCard::hovered(bool inside) {
    if (inside)
        hideTask_.cancel();
    else
        scheduleHide(afterLeaving);
}

} // namespace mulvo
