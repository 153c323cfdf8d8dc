#include "ui/window/PageView.h"

#include <QVBoxLayout>

#include "app/UIState.h"
#include "ui/kit/AppIcons.h"
#include "ui/window/Pages.h"

namespace mulvo::window {

PageView::PageView(Parts parts, kit::Thumbnails& thumbnails, settings::Services settings, const Helper& helper,
                   QWidget* parent)
    : QWidget(parent),
      parts_(parts),
      settings_(std::move(settings)),
      helper_(helper),
      icons_(std::make_unique<kit::AppIcons>()),
      thumbnails_(thumbnails) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The state signals only a real change, so the page shown is never remade.
    connect(&parts.clips.ui, &UIState::pageChanged, this, &PageView::showPage);
    showPage();
}

void PageView::showPage() {
    QWidget* next =
        makePage(parts_.clips.ui.page(), parts_, PageKit{*icons_, thumbnails_, settings_.opener, helper_}, settings_);
    if (page_) {
        delete layout()->replaceWidget(page_, next); // the old page's item
        delete page_;
    } else {
        layout()->addWidget(next);
    }
    page_ = next;
}

PageView::~PageView() {
    // The page's lists before the caches they draw from.
    delete page_;
}

} // namespace mulvo::window
