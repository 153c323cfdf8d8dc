#include "ui/window/Pages.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/AppModel.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/settings/SettingsPage.h"
#include "ui/window/PageScroll.h"
#include "ui/window/PageTitle.h"
#include "ui/window/ShellPage.h"
#include "ui/window/HistoryPage.h"
#include "ui/window/LeaksPage.h"
#include "ui/window/TodayPage.h"
#include "watch/Preferences.h"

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

QWidget* makePage(Page page, AppModel& app, const PageKit& kit, const settings::Services& settings) {
    switch (page) {
    case Page::today: return new TodayPage(app, kit);
    case Page::leaks: return new LeaksPage(app, kit);
    case Page::history: return new HistoryPage(app, kit);
    case Page::shell: return new ShellPage(app);
    case Page::settings: return new settings::SettingsPage(app, settings);
    }
    return titled(Page::today);
}

WelcomeView::WelcomeView(AppModel& app, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(22);
    layout->addWidget(new kit::InkLabel(QStringLiteral("Welcome to Mulvo"), kit::Font::serif(36), &Theme::ink));
    auto* start = new kit::PillButton(QStringLiteral("Start"), kit::PillButtonStyle::primary);
    layout->addWidget(start, 0, Qt::AlignHCenter);
    connect(start, &QAbstractButton::clicked, this, [&app] {
        app.preferences().setWelcomed(true);
        app.ui().setShowWelcome(false);
    });
}

void WelcomeView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kit::theme(this).bg()); }

AcknowledgementsSheet::AcknowledgementsSheet(std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      done_(std::move(done)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* close = new kit::PillButton(QStringLiteral("Done"), kit::PillButtonStyle::primary);
    connect(close, &QAbstractButton::clicked, this, [this] { finish(); });
    auto* card = new ModalCard(QStringLiteral("Acknowledgements"), close);
    layout->addWidget(card);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void AcknowledgementsSheet::finish() {
    if (done_) done_();
}

} // namespace mulvo::window
