#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Workspace.h"

namespace mulvo {

// A Ctrl+V (or Ctrl+Shift+V) caught on its way to the active window.
struct TappedPaste {
    // The active window the keys were going to (an X window id).
    std::uint32_t window = 0;
    // Shift was held: a replay must press it too.
    bool shift = false;
    // The app of that window, when it can be told.
    std::optional<RunningApp> app;
    // Whether this program still owned the clipboard when the keys came: a
    // copy by another program in between means what it hushed is gone.
    bool ownsClipboard = false;
};

// Holds the paste keys back for a decision, and only those: no other key ever
// reaches it. The decision runs on the tap's own thread, never on the main
// thread, since every key of the user waits for it.
class KeyTap {
public:
    // True: the keys are held and the app never sees them; false: they go on
    // as if nothing had caught them.
    using Decide = std::function<bool(const TappedPaste&)>;

    virtual ~KeyTap() = default;

    // Starts the tap's thread; `decide` runs there for each caught paste.
    // False when the tap cannot run at all (logged).
    virtual bool start(Decide decide) = 0;
    // Whether the paste keys are caught at all: only while something is worth
    // guarding, so that otherwise no key goes through this program.
    virtual void setGuarding(bool guarding) = 0;
    // Stops the thread and lets go of every key; `decide` is not called after.
    virtual void stop() = 0;
};

} // namespace mulvo
