#pragma once
#include <functional>
#include <string>

#include "platform/Clock.h"

namespace mulvo {

// Passing messages through the desktop's notification service.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `text` for about `time`, in place of the last message shown.
    // `answer` runs on the main thread, maybe later, with false when no
    // notification service took the message.
    virtual void notify(const std::string& text, Seconds time, std::function<void(bool shown)> answer) = 0;
};

} // namespace mulvo
