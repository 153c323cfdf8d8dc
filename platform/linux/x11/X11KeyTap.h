#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/FileDescriptor.h"
#include "platform/KeyTap.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/linux/x11/XcbConnection.h"

namespace mulvo {

// The key tap as passive grabs on the root window, in synchronous keyboard
// mode, of the key that types "v" with Ctrl and with Ctrl+Shift, each in every
// lock state. The server freezes the keyboard at a grabbed press until the
// tap answers: ReplayKeyboard sends the press on as if nothing had grabbed it,
// AsyncKeyboard drops it. Everything X runs on the tap's thread and its own
// connections, so a busy main thread never holds up the user's keys.
class X11KeyTap final : public KeyTap {
public:
    // The key of the V position when no key types "v".
    static constexpr xcb_keycode_t fallbackKey = 55;

    X11KeyTap();
    ~X11KeyTap() override;
    X11KeyTap(const X11KeyTap&) = delete;
    X11KeyTap& operator=(const X11KeyTap&) = delete;

    bool start(Decide decide) override;
    void setGuarding(bool guarding) override;
    void stop() override;

    // The key grabbed now, or absent while nothing is held.
    std::optional<xcb_keycode_t> holding() const {
        const int key = holding_;
        return key < 0 ? std::nullopt : std::optional(static_cast<xcb_keycode_t>(key));
    }

    // The modifier masks grabbed: Ctrl and Ctrl+Shift, each alone, with
    // CapsLock, with `numLock` and with both; without repeats.
    static std::vector<std::uint16_t> grabMasks(std::uint16_t numLock);

private:
    struct Session;

    void run();
    void wake();

    std::unique_ptr<Session> session_;
    Decide decide_;
    std::thread thread_;
    std::optional<FileDescriptor> wakeUp_;
    std::atomic<bool> guarding_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> holding_{-1};
};

} // namespace mulvo
