#pragma once
#include <functional>

#include <QWidget>

#include "app/Page.h"
#include "ui/window/ModalCard.h"

namespace mulvo {
class AppModel;
}

namespace mulvo::window {

// The view of `page`, made new on each call.
QWidget* makePage(Page page, AppModel& app);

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
