#include "platform/Seal.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>

#include <seccomp.h>

#include "platform/LogSink.h"
#include "platform/linux/TcpTransport.h"

namespace mulvo::Seal {

namespace {
std::atomic<bool> applied{false};

// Why sealing would cut the program off its own session, if it would.
std::optional<std::string> sessionOverTcp() {
    if (const char* display = std::getenv("DISPLAY"); display && displayOverTcp(display))
        return "the X display is reached over TCP (DISPLAY)";
    for (const char* bus : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        if (const char* address = std::getenv(bus); address && busOverTcp(address))
            return std::string("a message bus is reached over TCP (") + bus + ")";
    }
    return std::nullopt;
}

// A comparison of socket()'s family over all 64 bits of the register.
scmp_arg_cmp family(scmp_compare op, int value) { return scmp_arg_cmp{0, op, static_cast<scmp_datum_t>(value), 0}; }

// Loads the filter; 0, or a negated errno.
int load() {
    const std::unique_ptr<void, decltype(&seccomp_release)> filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
    if (!filter) return -ENOMEM;
    void* ctx = filter.get();
    // Every thread, also those started before; the system's own errors, not libseccomp's summary.
    if (int rc = seccomp_attr_set(ctx, SCMP_FLTATR_CTL_TSYNC, 1); rc != 0) return rc;
    if (int rc = seccomp_attr_set(ctx, SCMP_FLTATR_API_SYSRAWRC, 1); rc != 0) return rc;

    // Only local families open. A rule holds one comparison per argument, so the
    // families are denied one by one below AF_NETLINK and as a range above it,
    // which also takes any value with high bits set (the kernel reads an int).
    const std::uint32_t deny = SCMP_ACT_ERRNO(EACCES);
    for (int value = 0; value < AF_NETLINK; ++value) {
        if (value == AF_UNIX) continue;
        if (int rc = seccomp_rule_add(ctx, deny, SCMP_SYS(socket), 1, family(SCMP_CMP_EQ, value)); rc != 0) return rc;
    }
    if (int rc = seccomp_rule_add(ctx, deny, SCMP_SYS(socket), 1, family(SCMP_CMP_GE, AF_NETLINK + 1)); rc != 0)
        return rc;
    // A ring's requests open sockets in the kernel, past the socket() rule.
    // ENOSYS reads as "no io_uring here", which libraries fall back from.
    if (int rc = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(io_uring_setup), 0); rc != 0) return rc;
    return seccomp_load(ctx);
}
} // namespace

bool apply() {
    if (applied.load()) return true;
    if (const auto reason = sessionOverTcp()) {
        Log::appError("network seal not applied: " + *reason);
        return false;
    }
    if (const int rc = load(); rc != 0) {
        Log::appError(std::string("seccomp: ") + std::strerror(-rc));
        return false;
    }
    applied.store(true);
    return true;
}

bool sealed() { return applied.load(); }

} // namespace mulvo::Seal
