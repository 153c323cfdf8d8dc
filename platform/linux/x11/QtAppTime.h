#pragma once
#include <optional>

#include <xcb/xcb.h>

namespace mulvo {

// The X server time Qt stamps its requests with: the newest event time it has
// seen. Any client can send an event stamped far ahead, after which the server
// refuses Qt's selection requests, so a caller sets it from the server's clock.
namespace QtAppTime {
// Qt's time now; absent when the platform does not tell it.
std::optional<xcb_timestamp_t> get();
// Makes Qt's time `serverTime`; false when the platform has no way to.
bool set(xcb_timestamp_t serverTime);
} // namespace QtAppTime

} // namespace mulvo
