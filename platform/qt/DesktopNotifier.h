#pragma once
#include <cstdint>
#include <memory>

#include "platform/Notifier.h"

namespace mulvo {

// Sends messages to the desktop's notification service over the session bus
// (org.freedesktop.Notifications.Notify); the bus starts a service that is
// installed but not running. A message replaces the one before it, so that
// messages never pile up. Main thread only.
class DesktopNotifier final : public Notifier {
public:
    static constexpr const char* service = "org.freedesktop.Notifications";

    void notify(const std::string& text, Seconds time, std::function<void(bool shown)> answer) override;

private:
    // The service's number for the last message shown, which the next replaces.
    std::shared_ptr<std::uint32_t> last_ = std::make_shared<std::uint32_t>(0);
};

} // namespace mulvo
