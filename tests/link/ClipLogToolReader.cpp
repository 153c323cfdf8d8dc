// A clipboard reader for the clipboard log tool's tests, driven by lines on
// standard input until it closes:
//   read <selection> <target>   asks the selection's owner for <target>; prints
//                               "data <text>" (UTF8_STRING), "got <n> bytes",
//                               "refused" or "timeout"
//   activate                    makes its window the active one (_NET_ACTIVE_WINDOW)
// Prints "ready" once connected.
#include <cstdlib>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>

#include "platform/linux/x11/XcbConnection.h"

namespace {

using mulvo::XcbConnection;

// Waits up to 5 s for the answer to our request.
bool answered(XcbConnection& x, xcb_window_t window, xcb_atom_t& property) {
    pollfd watched{xcb_get_file_descriptor(x.get()), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.get())) {
            const bool mine = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                              reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window;
            if (mine) property = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
            std::free(event);
            if (mine) return true;
        }
        if (xcb_connection_has_error(x.get()) || ::poll(&watched, 1, 5000) <= 0) return false;
    }
}

std::string read(XcbConnection& x, xcb_window_t window, const std::string& selection, const std::string& target) {
    const xcb_atom_t into = x.atom("MULVO_READ");
    xcb_convert_selection(x.get(), window, x.atom(selection), x.atom(target), into, XCB_CURRENT_TIME);
    xcb_flush(x.get());
    xcb_atom_t property = XCB_NONE;
    if (!answered(x, window, property)) return "timeout";
    if (property == XCB_NONE) return "refused";
    const auto data = x.property(window, property, XCB_GET_PROPERTY_TYPE_ANY);
    xcb_delete_property(x.get(), window, property);
    xcb_flush(x.get());
    if (!data) return "refused";
    return target == "UTF8_STRING" ? "data " + *data : "got " + std::to_string(data->size()) + " bytes";
}

} // namespace

int main() {
    XcbConnection x;
    if (!x.ok()) return 1;
    const xcb_window_t window = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    x.atom("MULVO_READ"); // a round trip: the window exists before "ready"
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command, selection, target;
        words >> command >> selection >> target;
        if (command == "read") {
            std::cout << read(x, window, selection, target) << std::endl;
        } else if (command == "activate") {
            xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                                32, 1, &window);
            std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr)); // done on the server
            std::cout << "activated" << std::endl;
        } else {
            std::cout << "unknown command" << std::endl;
        }
    }
    return 0;
}
