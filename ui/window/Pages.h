#pragma once
#include <QWidget>

#include "app/Page.h"

namespace mulvo {
class AppModel;
}

namespace mulvo::window {

// The view of `page`, made new on each call.
QWidget* makePage(Page page, AppModel& app);

} // namespace mulvo::window
