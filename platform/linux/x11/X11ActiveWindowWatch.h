#pragma once
#include <QObject>

#include "platform/ActiveWindowWatch.h"
#include "platform/Listeners.h"
#include "platform/linux/x11/XcbConnection.h"

class QSocketNotifier;

namespace mulvo {

// _NET_ACTIVE_WINDOW followed through the root window's property changes, on
// a connection of its own, selected only while someone listens. Without a
// window manager the property never changes and nothing is reported.
class X11ActiveWindowWatch final : public ActiveWindowWatch {
public:
    X11ActiveWindowWatch();
    ~X11ActiveWindowWatch() override;
    X11ActiveWindowWatch(const X11ActiveWindowWatch&) = delete;
    X11ActiveWindowWatch& operator=(const X11ActiveWindowWatch&) = delete;

    int listen(Listener listener) override;
    void stop(int id) override;

private:
    bool usable();
    void select(bool on);
    void pump();

    XcbConnection x_;
    QObject context_;
    QSocketNotifier* events_ = nullptr; // owned by context_
    xcb_atom_t active_ = XCB_NONE;
    bool lost_ = false;
    Listeners<std::uint32_t> listeners_;
};

} // namespace mulvo
