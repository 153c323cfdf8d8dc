#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <xcb/xcb.h>

namespace mulvo {

// The process behind an X client.
struct ClientProcess {
    std::int32_t pid = 0;
    // The executable's path, else the process name (when /proc hides the path).
    std::string image;
    // The last component of `image`.
    std::string name() const;
};

// The processes of the X server's clients, by client (X-Resource). A client is
// looked up when it connects, since a reader may be gone a few milliseconds
// later and a program that forks may leave its connection to a child; a
// client's entry goes when it disconnects, as the server reuses its id base.
class ClientProcesses {
public:
    // `connection` must have the X-Resource extension (version 1.2).
    explicit ClientProcesses(xcb_connection_t* connection);

    // Looks up every client connected now, in one round trip.
    void addAll();
    // Looks up the client whose resource ids start at `base`.
    void add(std::uint32_t base);
    void remove(std::uint32_t base);
    // The process of the client that created `resource` (a window, say).
    const ClientProcess* of(std::uint32_t resource) const;

    // Reads /proc; absent when the process is gone.
    static std::optional<ClientProcess> describe(std::int32_t pid);

private:
    // One round trip for the processes of all the clients `bases` name.
    void lookUp(const std::vector<std::uint32_t>& bases);
    std::uint32_t baseOf(std::uint32_t resource) const { return resource & ~idMask_; }

    xcb_connection_t* connection_;
    std::uint32_t idMask_;
    std::unordered_map<std::uint32_t, ClientProcess> known_;
};

} // namespace mulvo
