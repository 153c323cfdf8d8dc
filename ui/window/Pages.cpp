#include "ui/window/Pages.h"

#include "ui/window/PageScroll.h"
#include "ui/window/PageTitle.h"

namespace mulvo::window {
namespace {

QString title(Page page) { return QString::fromUtf8(info(page).title.data(), qsizetype(info(page).title.size())); }

// A page that shows its title alone until its content is built.
QWidget* titled(Page page) {
    auto* view = new PageScroll(new PageTitle(std::nullopt, title(page), std::nullopt), nullptr);
    view->setObjectName(QString::fromUtf8(info(page).id.data(), qsizetype(info(page).id.size())));
    return view;
}

} // namespace

QWidget* makePage(Page page, AppModel&) {
    switch (page) {
    case Page::today:
    case Page::history:
    case Page::leaks:
    case Page::shell:
    case Page::settings: return titled(page);
    }
    return titled(Page::today);
}

} // namespace mulvo::window
