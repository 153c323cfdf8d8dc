#pragma once
#include <functional>

#include <QWidget>

#include "app/Page.h"
#include "ui/settings/SettingsServices.h"
#include "ui/window/ModalCard.h"
#include "ui/window/PageKit.h"

namespace mulvo {
class AppModel;
}

namespace mulvo::window {

// The view of `page`, made new on each call; the Settings page drives `settings`.
QWidget* makePage(Page page, AppModel& app, const PageKit& kit, const settings::Services& settings);

// The onboarding over the whole window; it ends by marking the user welcomed.
class WelcomeView final : public QWidget {
public:
    explicit WelcomeView(AppModel& app, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The acknowledgements; `done` closes them.
class AcknowledgementsSheet final : public QWidget {
public:
    explicit AcknowledgementsSheet(std::function<void()> done, QWidget* parent = nullptr);

    // Runs `done`, as the sheet's own button does.
    void finish();

private:
    std::function<void()> done_;
};

} // namespace mulvo::window
