#pragma once
#include <cstdlib>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include <xcb/xcb.h>

#include "platform/linux/x11/XcbReply.h"

namespace mulvo {

// A connection of our own to the X server, beside Qt's, for what Qt does not
// expose: selection-owner events, window properties, client process ids.
class XcbConnection {
public:
    // Connects to $DISPLAY; check ok() before use.
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    bool ok() const { return connection_ != nullptr; }
    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return root_; }
    // The number of the display's screen that root() belongs to.
    int screen() const { return screen_; }

    // The atom of `name`, interned on the server once per connection.
    xcb_atom_t atom(std::string_view name);
    // The names of atoms, in order ("" for an unknown one); one round trip for
    // all those not yet known.
    std::vector<std::string> atomNames(const std::vector<xcb_atom_t>& atoms);
    // The process of the client that created `window` (X-Resource extension).
    std::optional<pid_t> clientPid(xcb_window_t window);
    // The current owner of a selection, or XCB_NONE.
    xcb_window_t selectionOwner(xcb_atom_t selection);
    // A property's raw bytes, or absent when the window has no such property.
    std::optional<std::string> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    // The first 32-bit value of a property (window ids, pids).
    std::optional<std::uint32_t> cardinal(xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    int screen_ = 0;
    std::map<std::string, xcb_atom_t, std::less<>> atoms_;
    std::map<xcb_atom_t, std::string> names_;
};

} // namespace mulvo
