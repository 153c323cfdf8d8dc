#pragma once
#include <string>

#include <QObject>

#include "platform/Listeners.h"
#include "platform/linux/x11/XcbConnection.h"

class QSocketNotifier;

namespace mulvo {

// Events of the root window on a connection of its own, read on the main
// thread as they arrive.
class X11RootEvents {
public:
    X11RootEvents(const X11RootEvents&) = delete;
    X11RootEvents& operator=(const X11RootEvents&) = delete;

protected:
    // `what` names the watch in the log.
    explicit X11RootEvents(std::string what);
    virtual ~X11RootEvents();

    // Hands every event to handle() from now on.
    void start();
    // Whether events are read and the connection works; a broken one is
    // logged once.
    bool usable();
    // Returns once the server has taken in the selection just sent, so that
    // no change another client makes after the call is missed.
    void selected();
    // Drops every event the server sent before the call: those of an earlier
    // selection that no one has read yet. A flush reads what has come into
    // xcb's queue, where the socket notifier cannot tell of it, so a stale
    // event would otherwise reach the next listener, say a click from before
    // a panel opened taken for one outside it.
    void dropPending();
    virtual void handle(const xcb_generic_event_t& event) = 0;

    XcbConnection x_;

private:
    void pump();

    std::string what_;
    QObject context_;
    QSocketNotifier* events_ = nullptr; // owned by context_
    bool lost_ = false;
};

// Listeners that share one selection of root-window events, made at the
// first and dropped after the last.
template <class... Args>
class X11RootWatch : public X11RootEvents {
protected:
    using X11RootEvents::X11RootEvents;

    // 0 when nothing can be watched.
    int add(typename Listeners<Args...>::Listener listener) {
        if (!usable()) return 0;
        if (listeners_.empty()) {
            dropPending();
            select(true);
            selected();
        }
        return listeners_.add(std::move(listener));
    }
    void remove(int id) {
        if (listeners_.remove(id) && listeners_.empty() && usable()) select(false);
    }
    virtual void select(bool on) = 0;

    Listeners<Args...> listeners_;
};

} // namespace mulvo
