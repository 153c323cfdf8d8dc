#pragma once
#include <QWidget>

namespace mulvo {
class AppModel;
}

namespace mulvo::window {

// Shows the page the UI state names, made anew at each change of page, so
// that nothing of the page left survives.
class PageView final : public QWidget {
public:
    explicit PageView(AppModel& app, QWidget* parent = nullptr);

    QWidget* page() const { return page_; }

private:
    void showPage();

    AppModel& app_;
    QWidget* page_ = nullptr;
};

} // namespace mulvo::window
