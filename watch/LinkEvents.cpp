/*
 * Connects the link service to the watcher: each non-empty batch is passed on event by event, and
 * the watcher asks the helper whether it is watching. Both lambdas hold references, so all three
 * objects must outlive them.
 */
#include "watch/LinkEvents.h"

#include "platform/Workspace.h"
#include "watch/CorePboardLog.h"
#include "watch/Helper.h"
#include "watch/Watcher.h"

namespace mulvo {

void followLinkEvents(Helper& helper, Watcher& watcher, Workspace& workspace) {
    watcher.setHearing([&helper] { return helper.watching(); });
    helper.setOnEvents([&watcher, &workspace](const std::vector<PboardEvent>& events) {
        if (events.empty()) return;
        std::optional<pid_t> front;
        // Read once, so every event of the batch carries the same front pid.
        if (const std::optional<RunningApp> app = workspace.frontmostApp()) front = app->pid;
        for (const PboardEvent& event : events) watcher.received(event, front);
    });
}

} // namespace mulvo
