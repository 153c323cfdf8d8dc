#pragma once
#include <functional>

namespace mulvo {

// Pointer button presses anywhere on the screen, whichever window takes them:
// a floating panel learns that the user clicked elsewhere. Buttons only, never
// keys.
class PointerWatch {
public:
    // A press, at its position on the root window.
    struct Press {
        int x = 0;
        int y = 0;
        // 1 left, 2 middle, 3 right; 4 to 7 are the wheel's steps.
        int button = 1;
        bool operator==(const Press&) const = default;
    };
    using Listener = std::function<void(const Press&)>;

    virtual ~PointerWatch() = default;

    // Calls `listener` on the main thread for each press until stop() with the
    // id returned. Presses are watched only while someone listens. 0 when
    // presses cannot be watched here.
    virtual int listen(Listener listener) = 0;
    // Harmless for an id already stopped.
    virtual void stop(int id) = 0;
};

} // namespace mulvo
