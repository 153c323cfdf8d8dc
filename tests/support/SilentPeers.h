#pragma once
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <filesystem>

#include "base/FileDescriptor.h"

namespace mulvo::test {

// Peers that connect and say nothing.
class SilentPeers {
public:
    explicit SilentPeers(std::filesystem::path socketFile) : socketFile_(std::move(socketFile)) {}

    // `count` more; unless `surely`, a connection the server's queue has no
    // room for now is let go.
    void add(std::size_t count, bool surely = true) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socketFile_.string().copy(address.sun_path, sizeof address.sun_path - 1);
        for (std::size_t i = 0; i < count; ++i) {
            FileDescriptor peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            if (::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                peers_.emplace_back(peer.release());
            else
                EXPECT_FALSE(surely) << std::strerror(errno);
        }
    }
    // Keeps `count` connections open: those the server closed are let go
    // and new ones take their places, as a program crowding the server would.
    void renew(std::size_t count) {
        char byte = 0;
        std::erase_if(peers_, [&byte](const FileDescriptor& peer) { return ::recv(peer.get(), &byte, 1, 0) == 0; });
        if (peers_.size() < count) add(count - peers_.size(), false);
    }
    // The connections the server has closed.
    std::size_t dropped() const {
        std::size_t closed = 0;
        char byte = 0;
        for (const FileDescriptor& peer : peers_) closed += ::recv(peer.get(), &byte, 1, 0) == 0 ? 1 : 0;
        return closed;
    }
    bool allDropped() const { return dropped() == peers_.size(); }

private:
    std::filesystem::path socketFile_;
    std::list<FileDescriptor> peers_;
};

} // namespace mulvo::test
