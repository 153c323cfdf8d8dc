#pragma once
#include <QWidget>

#include "ui/settings/SettingsServices.h"

namespace mulvo {
class AppModel;
class ColorScheme;
class Helper;
} // namespace mulvo

namespace mulvo::kit {
class Thumbnails;
}

namespace mulvo::settings {
class AcknowledgementsSheet;
class WelcomeView;
} // namespace mulvo::settings

namespace mulvo::window {

class Fade;
class ModalLayer;
class PageView;
class Sidebar;
class ToastBar;

// The main window's content and the theme root of everything in it: the
// sidebar, a hairline and the page, and over them the onboarding while it is
// due, the acknowledgements while they are open, and the toast bar.
class RootView final : public QWidget {
public:
    static constexpr int welcomeMs = 200;
    static constexpr int creditsMs = 180;

    // `scheme` is the desktop's; it, `thumbnails` and `helper` (the link
    // client) outlive the view. `services` serve the Settings page and the
    // onboarding; their opener opens the pages' links to web pages (none opens
    // nothing).
    RootView(AppModel& app, ColorScheme& scheme, kit::Thumbnails& thumbnails, settings::Services services,
             const Helper& helper, QWidget* parent = nullptr);

    Sidebar* sidebar() const { return sidebar_; }
    PageView* pageView() const { return pageView_; }
    settings::WelcomeView* welcome() const { return welcome_; }
    ModalLayer* credits() const { return credits_; }
    ToastBar* toastBar() const { return toastBar_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followWelcome(bool animate);
    void followCredits(bool animate);

    AppModel& app_;
    Sidebar* sidebar_;
    PageView* pageView_;
    settings::WelcomeView* welcome_;
    Fade* welcomeFade_;
    settings::AcknowledgementsSheet* sheet_;
    ModalLayer* credits_;
    ToastBar* toastBar_;
};

} // namespace mulvo::window
