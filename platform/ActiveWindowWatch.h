#pragma once
#include <cstdint>
#include <functional>

namespace mulvo {

// Changes of the window the window manager names active: a panel floating
// over the user's app learns that the user went to another one, by the
// keyboard as well as by the pointer.
class ActiveWindowWatch {
public:
    // The window active now; 0 for none.
    using Listener = std::function<void(std::uint32_t window)>;

    virtual ~ActiveWindowWatch() = default;

    // Calls `listener` on the main thread at each change until stop() with
    // the id returned; changes are watched only while someone listens. 0 when
    // they cannot be watched here.
    virtual int listen(Listener listener) = 0;
    // Harmless for an id already stopped.
    virtual void stop(int id) = 0;
};

} // namespace mulvo
