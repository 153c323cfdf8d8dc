#pragma once
#include <memory>

#include <QWidget>

#include "ui/settings/SettingsServices.h"
#include "ui/window/WindowParts.h"

namespace mulvo {
class Helper;
} // namespace mulvo

namespace mulvo::kit {
class AppIcons;
class Thumbnails;
} // namespace mulvo::kit

namespace mulvo::window {

// Shows the page the UI state names, made anew at each change of page, so
// that nothing of the page left survives but the caches its clip lists draw
// from: the icons, which the view keeps, and the pictures, which it is handed.
class PageView final : public QWidget {
public:
    // `thumbnails` and `helper` (the link client) outlive the view.
    PageView(Parts parts, kit::Thumbnails& thumbnails, settings::Services settings, const Helper& helper,
             QWidget* parent = nullptr);
    ~PageView() override;

    QWidget* page() const { return page_; }

private:
    void showPage();

    Parts parts_;
    settings::Services settings_;
    const Helper& helper_;
    std::unique_ptr<kit::AppIcons> icons_;
    kit::Thumbnails& thumbnails_;
    QWidget* page_ = nullptr;
};

} // namespace mulvo::window
