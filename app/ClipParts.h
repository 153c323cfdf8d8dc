#pragma once

namespace mulvo {

class ClipCommands;
class ClipLog;
class Clock;
class Preferences;
class UIState;
class Watcher;

// What a view of the history's clips works with: the actions on a clip, the
// history it lists (read only; changes go through the commands), the watcher
// that hushes and keeps it, the settings, the windows' state and the clock
// "now" is read from. All outlive the views handed them.
struct ClipParts {
    ClipCommands& commands;
    const ClipLog& log;
    Watcher& watcher;
    Preferences& preferences;
    UIState& ui;
    const Clock& clock;
};

} // namespace mulvo
