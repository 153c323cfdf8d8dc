#pragma once
#include <memory>

#include <QWidget>

namespace mulvo {
class AppModel;
class Helper;
class Opener;
} // namespace mulvo

namespace mulvo::kit {
class AppIcons;
class Thumbnails;
} // namespace mulvo::kit

namespace mulvo::window {

// Shows the page the UI state names, made anew at each change of page, so
// that nothing of the page left survives but the caches its clip lists draw
// from, which the view keeps.
class PageView final : public QWidget {
public:
    // Without a helper the pages ask the application's one link client.
    explicit PageView(AppModel& app, Opener* opener = nullptr, const Helper* helper = nullptr,
                      QWidget* parent = nullptr);
    ~PageView() override;

    QWidget* page() const { return page_; }

private:
    void showPage();

    AppModel& app_;
    Opener* opener_;
    const Helper* helper_;
    std::unique_ptr<kit::AppIcons> icons_;
    std::unique_ptr<kit::Thumbnails> thumbnails_;
    QWidget* page_ = nullptr;
};

} // namespace mulvo::window
