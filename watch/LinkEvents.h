#pragma once

namespace mulvo {

class Helper;
class Watcher;
class Workspace;

// Hands every batch of the link service to the watcher, event by event in
// order, with the process id of the app in front read once per batch, and
// lets the watcher ask whether the service hears the readers.
void followLinkEvents(Helper& helper, Watcher& watcher, Workspace& workspace);

} // namespace mulvo
