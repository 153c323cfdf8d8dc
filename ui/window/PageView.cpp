#include "ui/window/PageView.h"

#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/window/Pages.h"

namespace mulvo::window {

PageView::PageView(AppModel& app, settings::Services settings, QWidget* parent)
    : QWidget(parent),
      app_(app),
      settings_(std::move(settings)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The state signals only a real change, so the page shown is never remade.
    connect(&app.ui(), &UIState::pageChanged, this, &PageView::showPage);
    showPage();
}

void PageView::showPage() {
    QWidget* next = makePage(app_.ui().page(), app_, settings_);
    if (page_) {
        delete layout()->replaceWidget(page_, next); // the old page's item
        delete page_;
    } else {
        layout()->addWidget(next);
    }
    page_ = next;
}

} // namespace mulvo::window
