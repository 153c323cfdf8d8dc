/*
 * In test runs, when MULVO_CHECK_UPDATES is set, queues delayed update checks and log lines on the
 * scheduler.
 */
#include "app/UpdateCheckHook.h"

#include <QPointer>

#include "app/Updates.h"
#include "platform/LogSink.h"

namespace mulvo {

void scheduleUpdateCheck(const AppModel::Environment& environment, Scheduler& scheduler, Updates& updates) {
    const auto found = environment.find("MULVO_CHECK_UPDATES");
    if (found == environment.end()) return;
    // The guarded pointer turns null if `updates` is destroyed, so each task checks it first.
    QPointer<Updates> driver(&updates);
    scheduler.after(Seconds(2), [driver] {
        if (driver) driver->check();
    });
    // Any other value gets only the checks at 2 s and 12 s.
    if (found->second == "install")
        scheduler.after(Seconds(9), [driver] {
            if (!driver) return;
            Log::app("before install: " + driver->statusTitle());
            driver->check();
        });
    scheduler.after(Seconds(12), [driver] {
        if (driver) Log::app("update check: " + driver->statusTitle() + " \u00b7 " + driver->statusNote());
    });
}

} // namespace mulvo
