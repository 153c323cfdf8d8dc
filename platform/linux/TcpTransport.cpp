/*
 * Tells from DISPLAY and D-Bus address strings whether the session is reached over TCP. DISPLAY is
 * parsed with xcb; bus addresses are parsed by hand.
 */
#include "platform/linux/TcpTransport.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

namespace mulvo {

bool displayOverTcp(std::string_view display) {
    const std::string name(display);
    char* host = nullptr;
    int number = 0;
    if (name.empty() || !xcb_parse_display(name.c_str(), &host, &number, nullptr)) return false;
    const std::unique_ptr<char, decltype(&std::free)> owned(host, &std::free);
    const std::string_view hostPart(host);
    // "protocol/host:display": xcb reads the protocol too, but gives only the host.
    // A value that starts with '/' is a socket path, with no protocol.
    const auto slash = display.find('/');
    const auto colon = display.rfind(':');
    // "tcp/host:0" has its slash at 3, before the colon at 8, and "tcp" is not "unix", so it
    // counts as TCP. "unix/:0" does not, and neither does "/tmp/.X11-unix/X0", whose slash is at
    // 0.
    if (slash != 0 && slash != std::string_view::npos && colon != std::string_view::npos && slash < colon &&
        display.substr(0, slash) != "unix")
        return true;
    return !hostPart.empty() && hostPart != "unix";
}

bool busOverTcp(std::string_view address) {
    // Entries are split at ';' and each transport is the text before its first ':'. So
    // "unix:path=/x;tcp:host=h" counts as TCP because of its second entry.
    while (!address.empty()) {
        const auto end = address.find(';');
        const std::string_view entry = address.substr(0, end);
        const std::string_view transport = entry.substr(0, entry.find(':'));
        if (transport == "tcp" || transport == "nonce-tcp") return true;
        if (end == std::string_view::npos) break;
        address.remove_prefix(end + 1);
    }
    return false;
}

} // namespace mulvo
