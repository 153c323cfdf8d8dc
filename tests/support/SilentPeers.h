#pragma once
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <deque>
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
    std::deque<FileDescriptor> peers_;
};

} // namespace mulvo::test
