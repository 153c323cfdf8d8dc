#pragma once
#include <xcb/xcb.h>

namespace mulvo::test {

// The answer to a selection request, telling that the data is in `property`
// (XCB_NONE: refused). Shared by the test owner and the benchmark's owner.
inline xcb_selection_notify_event_t selectionNotify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    return notify;
}

} // namespace mulvo::test
