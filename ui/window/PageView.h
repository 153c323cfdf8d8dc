#pragma once
#include <QWidget>

#include "ui/settings/SettingsServices.h"

namespace mulvo {
class AppModel;
}

namespace mulvo::window {

// Shows the page the UI state names, made anew at each change of page, so
// that nothing of the page left survives.
class PageView final : public QWidget {
public:
    PageView(AppModel& app, settings::Services settings, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }

private:
    void showPage();

    AppModel& app_;
    settings::Services settings_;
    QWidget* page_ = nullptr;
};

} // namespace mulvo::window
