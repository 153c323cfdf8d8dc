#pragma once
#include <functional>

namespace mulvo {

// Runs `task` on the thread of the Qt application object, on a later turn of
// its event loop; callable from any thread while the application object
// exists. A `Seal::Post`.
void postToMainThread(std::function<void()> task);

} // namespace mulvo
