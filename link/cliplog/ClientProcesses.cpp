/*
 * Maps X clients to the processes behind them. X-Resource reports a client's local pid, and /proc
 * turns that pid into an executable path or a process name. The result is stored under the
 * client's resource id base, so any id the client created finds it by masking. Entries live from
 * add to remove.
 */
#include "link/cliplog/ClientProcesses.h"

#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <xcb/res.h>

#include "platform/linux/x11/XcbReply.h"

namespace mulvo {
namespace {

// readlink does not terminate its result; a link that fills the whole buffer may be cut short, so
// it counts as unreadable, like an error does.
std::string readLink(const std::string& path) {
    std::array<char, 4096> buffer{};
    const ssize_t size = ::readlink(path.c_str(), buffer.data(), buffer.size());
    return size > 0 && static_cast<std::size_t>(size) < buffer.size()
               ? std::string(buffer.data(), static_cast<std::size_t>(size))
               : std::string();
}

std::string readName(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<char, 64> buffer{};
    const ssize_t size = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    std::string name = size > 0 ? std::string(buffer.data(), static_cast<std::size_t>(size)) : std::string();
    // comm ends with a newline, which is dropped.
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

} // namespace

std::string ClientProcess::name() const {
    const auto slash = image.rfind('/');
    return slash == std::string::npos ? image : image.substr(slash + 1);
}

std::optional<ClientProcess> ClientProcesses::describe(std::int32_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    // The path is hidden for another user's process; its name is not.
    std::string image = readLink(proc + "/exe");
    if (image.empty()) image = readName(proc + "/comm");
    if (image.empty()) return std::nullopt;
    return ClientProcess{pid, std::move(image)};
}

// The mask marks the bits a client varies within its id range; clearing them gives the base, e.g.
// mask 0x001fffff turns 0x04a00017 into 0x04a00000.
ClientProcesses::ClientProcesses(xcb_connection_t* connection)
    : connection_(connection),
      idMask_(xcb_get_setup(connection)->resource_id_mask) {}

// A client of 0 stands for every client.
void ClientProcesses::addAll() { lookUp({0}); }

void ClientProcesses::add(std::uint32_t base) { lookUp({base}); }

void ClientProcesses::remove(std::uint32_t base) { known_.erase(baseOf(base)); }

const ClientProcess* ClientProcesses::of(std::uint32_t resource) const {
    const auto found = known_.find(baseOf(resource));
    return found == known_.end() ? nullptr : &found->second;
}

// All specs go in one request, and a failed request leaves the map as it was. A spec of client 0
// yields one value per connected client, each keyed by the client it names.
void ClientProcesses::lookUp(const std::vector<std::uint32_t>& bases) {
    std::vector<xcb_res_client_id_spec_t> specs;
    specs.reserve(bases.size());
    for (const std::uint32_t base : bases)
        specs.push_back({base, static_cast<std::uint32_t>(XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)});
    XcbReply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        connection_, xcb_res_query_client_ids(connection_, static_cast<std::uint32_t>(specs.size()), specs.data()),
        nullptr));
    if (!reply) return;
    for (auto ids = xcb_res_query_client_ids_ids_iterator(reply.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
        if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
        if (xcb_res_client_id_value_value_length(ids.data) < 1) continue;
        const auto pid = static_cast<std::int32_t>(*xcb_res_client_id_value_value(ids.data));
        // insert_or_assign lets a reused base replace a stale entry; a process already gone adds
        // nothing.
        if (auto process = describe(pid)) known_.insert_or_assign(baseOf(ids.data->spec.client), std::move(*process));
    }
}

} // namespace mulvo
