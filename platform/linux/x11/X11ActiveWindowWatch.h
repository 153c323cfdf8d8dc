#pragma once
#include "platform/ActiveWindowWatch.h"
#include "platform/linux/x11/X11RootWatch.h"

namespace mulvo {

// _NET_ACTIVE_WINDOW followed through the root window's property changes, on
// a connection of its own, selected only while someone listens. Without a
// window manager the property never changes and nothing is reported.
class X11ActiveWindowWatch final : public ActiveWindowWatch, private X11RootWatch<std::uint32_t> {
public:
    X11ActiveWindowWatch();

    int listen(Listener listener) override { return add(std::move(listener)); }
    void stop(int id) override { remove(id); }

private:
    void select(bool on) override;
    void handle(const xcb_generic_event_t& event) override;

    xcb_atom_t active_ = XCB_NONE;
};

} // namespace mulvo
