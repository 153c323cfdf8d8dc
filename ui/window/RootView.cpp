/*
 * Lays out the main window's content as the sidebar, a one-pixel hairline and the stretching page.
 * The onboarding fade, the acknowledgements layer and the toast bar sit over that row as children
 * outside the layout. Each overlay follows a UIState flag: the constructor applies both flags once
 * without animation, and later changes arrive through the state's signals and animate. Each follow
 * method raises the layers again, so the toast bar always ends up on top.
 */
#include "ui/window/RootView.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/AppModel.h"
#include "platform/Seal.h"
#include "ui/kit/KitRoot.h"
#include "ui/scaffold/Fade.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/settings/AcknowledgementsSheet.h"
#include "ui/settings/WelcomeView.h"
#include "ui/window/PageView.h"
#include "ui/window/Sidebar.h"
#include "ui/window/ToastBar.h"

namespace mulvo::window {
namespace {

// The line between the sidebar and the page.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent = nullptr) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::theme(this).line()); }
};

} // namespace

RootView::RootView(AppModel& app, ColorScheme& scheme, kit::Thumbnails& thumbnails, settings::Services services,
                   const Helper& helper, QWidget* parent)
    : QWidget(parent),
      app_(app),
      sidebar_(new Sidebar(app.ui(), app.log(), app.watcher(), app.preferences(), Seal::sealed())),
      pageView_(new PageView(app, thumbnails, services, helper)),
      welcome_(new settings::WelcomeView(app, services.paster, this)),
      welcomeFade_(new Fade(*welcome_, "welcomeFade", welcomeMs)) {
    kit::KitRoot::follow(*this, app.ui(), scheme);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(new Hairline);
    // Stretch 1 gives the page all the width that the sidebar and the hairline leave.
    row->addWidget(pageView_, 1);

    UIState& ui = app.ui();
    // The sheet and the layer share this closer. It only clears the state flag, and the flag's
    // signal then runs followCredits, which closes the layer.
    const auto close = [&ui] { ui.setShowCredits(false); };
    sheet_ = new settings::AcknowledgementsSheet(close);
    credits_ = new ModalLayer(sheet_, close, creditsMs, this);
    toastBar_ = new ToastBar(ui, this);
    connect(&ui, &UIState::showWelcomeChanged, this, [this] { followWelcome(true); });
    connect(&ui, &UIState::showCreditsChanged, this, [this] { followCredits(true); });
    // The first application is not animated, so a window that opens with onboarding due shows it
    // at once.
    followWelcome(false);
    followCredits(false);
}

void RootView::followWelcome(bool animate) {
    const bool shown = app_.ui().showWelcome();
    welcomeFade_->setShown(shown, animate);
    // Tab stays within the onboarding while it covers the window.
    sidebar_->setEnabled(!shown);
    pageView_->setEnabled(!shown);
    // The layers keep their order whichever came last.
    if (credits_->isVisible()) credits_->raise();
    toastBar_->raise();
}

void RootView::followCredits(bool animate) {
    const bool shown = app_.ui().showCredits();
    // The sheet is made once but opens as if new, before the layer takes the
    // picture it fades in from.
    if (shown) sheet_->reset();
    credits_->setOpen(shown, animate);
    toastBar_->raise();
}

void RootView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::theme(this).bg()); }

// The onboarding is a child outside the layout, so it is sized by hand to cover the whole view.
void RootView::resizeEvent(QResizeEvent*) { welcome_->setGeometry(rect()); }

} // namespace mulvo::window
