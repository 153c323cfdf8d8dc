#pragma once
#include "app/AppModel.h"
#include "platform/Clock.h"

namespace mulvo {

class Updates;

// For tests of a build's updater. With MULVO_CHECK_UPDATES set (any value):
// a check at 2 s and the outcome in the log at 12 s; with "install", also a
// second check at 9 s, which answers an update found by the first. Times
// count from now; `updates` may go before the tasks run.
void scheduleUpdateCheck(const AppModel::Environment& environment, Scheduler& scheduler, Updates& updates);

} // namespace mulvo
