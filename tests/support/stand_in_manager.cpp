// A clipboard manager as desktops run one, for the tests: it owns
// CLIPBOARD_MANAGER and, when a program that owns the clipboard quits and asks
// it to save the contents (SAVE_TARGETS), reads every target of the clipboard
// before it answers. Prints "ready" once it owns the selection, "asked" for
// each request and "saved <target> <data>" for each target read (line breaks
// in the data as "\n"), flushed before the answer goes out.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

#include "platform/linux/x11/XcbConnection.h"
#include "support/SelectionNotify.h"

namespace {

using mulvo::XcbConnection;
using mulvo::test::selectionNotify;

// Converts the clipboard's `target` into a property of `window`: its bytes, or
// none when refused or not answered within 5 s. Other events are dropped.
std::optional<std::string> convert(XcbConnection& x, xcb_window_t window, xcb_atom_t target) {
    const xcb_atom_t into = x.atom("MULVO_SAVED");
    xcb_convert_selection(x.get(), window, x.atom("CLIPBOARD"), target, into, XCB_CURRENT_TIME);
    xcb_flush(x.get());
    pollfd watched{xcb_get_file_descriptor(x.get()), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.get())) {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            const bool mine = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify->requestor == window;
            const xcb_atom_t property = mine ? notify->property : XCB_NONE;
            std::free(event);
            if (!mine) continue;
            if (property == XCB_NONE) return std::nullopt;
            auto data = x.property(window, property, XCB_GET_PROPERTY_TYPE_ANY);
            xcb_delete_property(x.get(), window, property);
            return data;
        }
        if (xcb_connection_has_error(x.get()) || ::poll(&watched, 1, 5000) <= 0) return std::nullopt;
    }
}

std::string oneLine(std::string data) {
    for (std::size_t at = 0; (at = data.find('\n', at)) != std::string::npos; at += 2) data.replace(at, 1, "\\n");
    return data;
}

// Reads every target of the clipboard, as a manager keeps them.
void save(XcbConnection& x, xcb_window_t window) {
    const auto list = convert(x, window, x.atom("TARGETS"));
    if (!list) return;
    std::vector<xcb_atom_t> targets(list->size() / sizeof(xcb_atom_t));
    std::copy_n(list->data(), targets.size() * sizeof(xcb_atom_t), reinterpret_cast<char*>(targets.data()));
    const std::vector<std::string> names = x.atomNames(targets);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (names[i] == "TARGETS" || names[i] == "MULTIPLE" || names[i] == "TIMESTAMP" || names[i] == "SAVE_TARGETS")
            continue;
        if (const auto data = convert(x, window, targets[i]))
            std::cout << "saved " << names[i] << ' ' << oneLine(*data) << std::endl;
    }
}

} // namespace

int main() {
    XcbConnection x;
    if (!x.ok()) return 1;
    const xcb_window_t window = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t manager = x.atom("CLIPBOARD_MANAGER");
    xcb_set_selection_owner(x.get(), window, manager, XCB_CURRENT_TIME);
    if (x.selectionOwner(manager) != window) return 1;
    std::cout << "ready" << std::endl;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x.get())) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            const bool saving = request.selection == manager && request.target == x.atom("SAVE_TARGETS");
            if (saving) {
                std::cout << "asked" << std::endl;
                save(x, window);
            }
            xcb_selection_notify_event_t answer = selectionNotify(request, saving ? request.property : XCB_NONE);
            xcb_send_event(x.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&answer));
            xcb_flush(x.get());
        }
        std::free(event);
    }
    return 0;
}
