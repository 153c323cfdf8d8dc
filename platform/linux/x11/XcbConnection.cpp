/*
 * Opens a private xcb connection on the screen that $DISPLAY names and keeps that screen's root
 * window; each query then sends its request and blocks for the reply, held in an XcbReply so it is
 * freed on every path. Atom names and ids are cached both ways in atoms_ and names_, filled by
 * atom() and atomNames(), so each costs at most one round trip per connection. property() reads
 * raw window property bytes, cardinal() builds on it, and clientPid() asks the X-Resource
 * extension which process made a window.
 */
#include "platform/linux/x11/XcbConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/res.h>

namespace mulvo {

namespace {
template <class T>
using Reply = XcbReply<T>;
} // namespace

XcbConnection::XcbConnection() {
    int screenNumber = 0;
    // A null display name means $DISPLAY, and screenNumber comes back as the screen it names; xcb
    // hands back a connection object even on failure, so the error path still disconnects it.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the named screen; a display naming screen 1 on a server listing one screen runs rem
    // down to zero and the connection is dropped.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    // connection_ is set only once a root is found, so ok() being true implies a valid root_.
    connection_ = connection;
    root_ = screens.data->root;
    screen_ = screenNumber;
}

XcbConnection::~XcbConnection() {
    if (connection_) xcb_disconnect(connection_);
}

xcb_atom_t XcbConnection::atom(std::string_view name) {
    // The std::less<> map finds a string_view without building a std::string.
    if (const auto known = atoms_.find(name); known != atoms_.end()) return known->second;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    // A failed intern is not cached, so a later call asks the server again.
    if (!reply) return XCB_ATOM_NONE;
    atoms_.emplace(name, reply->atom);
    names_.emplace(reply->atom, name);
    return reply->atom;
}

std::vector<std::string> XcbConnection::atomNames(const std::vector<xcb_atom_t>& atoms) {
    // Sends every request before waiting on any reply, skipping XCB_ATOM_NONE, known atoms and
    // repeats: for {5, 5, 0, 7} with 7 known, only 5 is asked.
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    for (const xcb_atom_t atom : atoms)
        if (atom != XCB_ATOM_NONE && !names_.contains(atom) &&
            std::none_of(asked.begin(), asked.end(), [atom](const auto& entry) { return entry.first == atom; }))
            asked.emplace_back(atom, xcb_get_atom_name(connection_, atom));
    for (const auto& [atom, cookie] : asked) {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection_, cookie, nullptr));
        // A failed reply leaves the atom unknown, so its result slot is "".
        if (!reply) continue;
        std::string name(xcb_get_atom_name_name(reply.get()),
                         static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
        atoms_.emplace(name, atom);
        names_.emplace(atom, std::move(name));
    }
    std::vector<std::string> result;
    result.reserve(atoms.size());
    for (const xcb_atom_t atom : atoms) {
        const auto known = names_.find(atom);
        result.push_back(known == names_.end() ? std::string() : known->second);
    }
    return result;
}

std::optional<pid_t> XcbConnection::clientPid(xcb_window_t window) {
    if (window == XCB_NONE) return std::nullopt;
    // The window id serves as the client spec: the server finds the client that owns that resource
    // id.
    xcb_res_client_id_spec_t spec{window, static_cast<std::uint32_t>(XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)};
    Reply<xcb_res_query_client_ids_reply_t> reply(
        xcb_res_query_client_ids_reply(connection_, xcb_res_query_client_ids(connection_, 1, &spec), nullptr));
    if (!reply) return std::nullopt;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
        if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
        // The value length counts 32-bit words; the pid is the first one.
        if (xcb_res_client_id_value_value_length(ids.data) < 1) continue;
        return static_cast<pid_t>(*xcb_res_client_id_value_value(ids.data));
    }
    return std::nullopt;
}

xcb_window_t XcbConnection::selectionOwner(xcb_atom_t selection) {
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
    return reply ? reply->owner : XCB_NONE;
}

std::optional<std::string> XcbConnection::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 4096), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::optional<std::uint32_t> XcbConnection::cardinal(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const auto bytes = property(window, name, type);
    // Fewer than four bytes, as with a type mismatch, gives no value.
    if (!bytes || bytes->size() < sizeof(std::uint32_t)) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

} // namespace mulvo
