#include "ui/menubar/HiddenCard.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/AppModel.h"
#include "ui/menubar/FloatingPanel.h"
#include "watch/Preferences.h"

namespace mulvo {

HiddenCard::HiddenCard(AppModel& app, Clock& clock, Scheduler& scheduler, ColorScheme& scheme, QObject* parent)
    : QObject(parent),
      app_(app),
      clock_(clock),
      scheduler_(scheduler),
      scheme_(scheme) {}

HiddenCard::~HiddenCard() { hideTask_.cancel(); }

QPoint HiddenCard::corner(const QRect& available) {
    return {available.x() + available.width() - size.width() - rightInset, available.y() + topInset};
}

void HiddenCard::show(const HiddenNotice&) {
    if (!app_.preferences().showCard()) return;
    if (!panel_) make();
    // Window sharing has no X11 form: nothing keeps a window out of a capture.
    place();
    panel_->fadeIn(fadeIn);
    scheduleHide(shownFor);
}

void HiddenCard::make() {
    panel_ = std::make_unique<FloatingPanel>(title, FloatingPanel::Role::notification, size);
    panel_->setLevel(FloatingPanel::Level::status);
    auto* root = new HiddenCardRoot(app_, clock_, scheduler_, scheme_);
    panel_->setContent(root);
    connect(&root->view(), &HiddenCardView::hoverChanged, this, &HiddenCard::hovered);
    connect(&root->view(), &HiddenCardView::closeRequested, this, &HiddenCard::hide);
}

void HiddenCard::place() {
    // The screen under the pointer holds the window the user works in.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) panel_->move(corner(screen->availableGeometry()));
}

void HiddenCard::scheduleHide(Seconds after) {
    hideTask_.cancel();
    hideTask_ = scheduler_.after(after, [self = QPointer<HiddenCard>(this)] {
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
