#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Clock.h"

namespace mulvo {

// The network seal: once applied, this process (every thread of it, and every
// process it starts) can open no socket that reaches a network, for the rest
// of its life. It is applied by the entry before any object of the program
// exists; web pages are opened through a launcher started before it.
namespace Seal {

// Applies the seal; true when it took. Not applied, with the reason in the
// log, when the system refuses the filter or when the X display or a message
// bus is reached over TCP (the program would lose them). Applying it again
// changes nothing.
bool apply();

// Whether `apply()` took; false until it is called.
bool sealed();

// Where the self-test knocks.
struct Target {
    std::string address; // IPv4, dotted
    std::uint16_t port = 0;
};

// A public DNS resolver's HTTPS port: answers wherever there is a network.
inline const Target knockTarget{"1.1.1.1", 443};
inline constexpr Seconds knockLimit{5};

// Runs a task on the main thread; callable from any thread.
using Post = std::function<void(std::function<void()>)>;

// The self-test: connects to `target` over TCP on a worker thread and returns
// at once; `done` gets one sentence for the user through `post`: the socket was
// refused, the connection was refused (or timed out after `limit`), or the
// door opened. Cancelling the handle (on the main thread) means `done` never
// runs and ends the worker's wait.
TimerHandle tryToConnect(Post post, std::function<void(std::string)> done, Target target = knockTarget,
                         Seconds limit = knockLimit);

} // namespace Seal

} // namespace mulvo
