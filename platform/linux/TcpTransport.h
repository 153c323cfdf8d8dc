#pragma once
#include <string_view>

namespace mulvo {

// Whether the session reaches its X display or a message bus over TCP, which
// the network seal would cut off.

// A DISPLAY value with a host part other than "unix", or a protocol other than
// "unix" ("tcp/host:0"), as xcb reads it. An unset or unreadable value is not
// over TCP: xcb would reach nothing through it either way.
bool displayOverTcp(std::string_view display);

// A D-Bus address list with a `tcp:` or `nonce-tcp:` entry.
bool busOverTcp(std::string_view address);

} // namespace mulvo
