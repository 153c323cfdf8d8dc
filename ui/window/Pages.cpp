#include "ui/window/Pages.h"

#include "app/AppModel.h"
#include "ui/settings/SettingsPage.h"
#include "ui/window/HistoryPage.h"
#include "ui/window/LeaksPage.h"
#include "ui/window/ShellPage.h"
#include "ui/window/TodayPage.h"

namespace mulvo::window {

QWidget* makePage(Page page, AppModel& app, const PageKit& kit, const settings::Services& settings) {
    switch (page) {
    case Page::today: return new TodayPage(app, kit);
    case Page::leaks: return new LeaksPage(app, kit);
    case Page::history: return new HistoryPage(app, kit);
    case Page::shell:
        return new ShellPage(
            {app.ui(), app.watcher(), app.clock(), app.storage(), app.shellHooks(), app.historyScanner()});
    case Page::settings: return new settings::SettingsPage(app, settings);
    }
    return new TodayPage(app, kit);
}

} // namespace mulvo::window
