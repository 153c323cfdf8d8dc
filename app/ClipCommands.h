#pragma once
#include <functional>

namespace mulvo {

struct Clip;

// What a view may do to one clip of the history, or to all of it. Answers
// come on the main thread, possibly after the password dialog.
class ClipCommands {
public:
    virtual ~ClipCommands() = default;

    // Puts the clip back on the clipboard, asking for the password first for a
    // masked secret when the settings say so. `done` gets whether it was put.
    virtual void copy(const Clip& clip, std::function<void(bool)> done = {}) = 0;
    // Shows the clip's secret unmasked, asking first when the settings say so.
    // `done` gets whether it is revealed now.
    virtual void reveal(const Clip& clip, std::function<void(bool)> done = {}) = 0;
    virtual void togglePin(const Clip& clip) = 0;
    virtual void remove(const Clip& clip) = 0;
    // Removes every clip but the pinned ones.
    virtual void forgetAll() = 0;

protected:
    ClipCommands() = default;
    ClipCommands(const ClipCommands&) = default;
    ClipCommands& operator=(const ClipCommands&) = default;
};

} // namespace mulvo
