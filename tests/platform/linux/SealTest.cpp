/*
 * Checks the network seal, a seccomp filter that lets a process keep only local sockets. Each test
 * runs its body in a forked child through `inChild` and compares the text it returns, so the
 * filter and the environment changes never reach the test process. The first test proves the
 * filter covers every thread and stays in place when applied twice. The second proves
 * `Seal::apply` declines, logging one error, when the display or a message bus is reached over TCP
 * or when loading a filter is refused.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <linux/io_uring.h>
#include <linux/netlink.h>
#include <seccomp.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Seal.h"
#include "support/ForkedChild.h"
#include "support/LogCapture.h"

namespace mulvo {
namespace {

using test::inChild;

// "name: what socket() said" for a socket of `family` and `type`.
std::string opens(const char* name, long family, int type, int protocol = 0) {
    // A raw syscall passes `family` as a long unchanged, so the high-bits case reaches the filter
    // as written instead of being truncated to an int by the libc wrapper.
    const long fd = ::syscall(SYS_socket, family, type, protocol);
    // The errno text is compared verbatim against the expected report.
    std::string result = std::string(name) + ": " + (fd >= 0 ? "opens" : std::strerror(errno));
    if (fd >= 0) ::close(static_cast<int>(fd));
    return result;
}

// Returns the `Seccomp:` line of this process's status, where a value of 2 means a filter is in
// force.
std::string seccompStatus() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Seccomp:", 0) == 0) return line;
    return "(no Seccomp line)";
}

// The seal's own tests run where nothing reaches the session over TCP.
void localSession() {
    ::unsetenv("DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(SealTest, LeavesOnlyLocalSocketsOnEveryThread) {
    const std::string report = inChild([] {
        localSession();
        // A thread that exists before the seal is sealed with the rest.
        std::promise<void> sealedNow;
        // The task blocks until `sealedNow` is set, so its socket call runs on a thread created
        // before `apply`, after the filter is in place.
        std::packaged_task<std::string()> early([wait = sealedNow.get_future()] {
            wait.wait();
            return opens("AF_INET on an earlier thread", AF_INET, SOCK_STREAM);
        });
        auto earlyResult = early.get_future();
        std::thread thread(std::move(early));
        // Any seal reported before `apply` would add a line that the expected report lacks.
        std::string lines = Seal::sealed() ? "sealed before apply\n" : "";
        lines += Seal::apply() && Seal::sealed() ? "applied\n" : "not applied\n";
        // Released only after `apply` has returned, and joined before the result is read, so the
        // early thread's attempt always follows the seal.
        sealedNow.set_value();
        thread.join();
        lines += earlyResult.get() + "\n";
        for (const std::string& line : {
                 opens("AF_INET", AF_INET, SOCK_STREAM),
                 opens("AF_INET6", AF_INET6, SOCK_DGRAM),
                 opens("AF_PACKET", AF_PACKET, SOCK_RAW),
                 opens("AF_BLUETOOTH", AF_BLUETOOTH, SOCK_STREAM),
                 opens("AF_VSOCK", AF_VSOCK, SOCK_STREAM),
                 opens("AF_UNSPEC", AF_UNSPEC, SOCK_STREAM),
                 // The kernel reads an int: high bits must not carry AF_INET past the filter.
                 opens("AF_INET with high bits", (1L << 32) | AF_INET, SOCK_STREAM),
                 opens("AF_UNIX", AF_UNIX, SOCK_STREAM),
                 opens("AF_NETLINK", AF_NETLINK, SOCK_RAW, NETLINK_ROUTE),
             })
            lines += line + "\n";
        // Sets up a one-entry ring; the expected answer is ENOSYS rather than EPERM, unlike the
        // blocked sockets.
        io_uring_params params{};
        const long ring = ::syscall(SYS_io_uring_setup, 1, &params);
        lines += std::string("io_uring_setup: ") + (ring >= 0 ? "opens" : std::strerror(errno)) + "\n";
        // Applying again changes nothing.
        lines += Seal::apply() ? "applied again\n" : "not applied again\n";
        // The status line comes last with no newline, which matches the end of the expected text.
        return lines + seccompStatus();
    });
    EXPECT_EQ(report, "applied\n"
                      "AF_INET on an earlier thread: Permission denied\n"
                      "AF_INET: Permission denied\n"
                      "AF_INET6: Permission denied\n"
                      "AF_PACKET: Permission denied\n"
                      "AF_BLUETOOTH: Permission denied\n"
                      "AF_VSOCK: Permission denied\n"
                      "AF_UNSPEC: Permission denied\n"
                      "AF_INET with high bits: Permission denied\n"
                      "AF_UNIX: opens\n"
                      "AF_NETLINK: opens\n"
                      "io_uring_setup: Function not implemented\n"
                      "applied again\n"
                      "Seccomp:\t2");
}

// The seal would cut the program off a display or bus reached over TCP, and a
// filter the system refuses cannot be loaded: the program goes on unsealed and
// says why in the log.
TEST(SealTest, StaysOffWithTheReasonLogged) {
    // A null `variable` selects the case where loading filters is forbidden instead of an
    // environment variable being set.
    struct Case {
        const char* variable;
        const char* value;
        const char* logged;
    };
    const Case cases[] = {
        {"DISPLAY", "otherhost:0", "network seal not applied: the X display is reached over TCP (DISPLAY)"},
        {"DBUS_SESSION_BUS_ADDRESS", "tcp:host=127.0.0.1,port=4000",
         "network seal not applied: a message bus is reached over TCP (DBUS_SESSION_BUS_ADDRESS)"},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nowhere;nonce-tcp:host=127.0.0.1,port=4000",
         "network seal not applied: a message bus is reached over TCP (DBUS_SYSTEM_BUS_ADDRESS)"},
        // Another filter forbids loading filters; the system's text is libseccomp's to give.
        {nullptr, nullptr, "seccomp: "},
    };
    for (const Case& c : cases) {
        const std::string report = inChild([&c] {
            localSession();
            if (c.variable) {
                ::setenv(c.variable, c.value, 1);
            } else {
                // This filter makes every later `seccomp()` call fail with EPERM, so the seal's
                // own load must fail.
                scmp_filter_ctx forbid = seccomp_init(SCMP_ACT_ALLOW);
                seccomp_rule_add(forbid, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(seccomp), 0);
                // A marker instead of a report makes the assertions below fail visibly if the
                // forbidding filter could not be loaded.
                if (seccomp_load(forbid) != 0) return std::string("(could not forbid filters)");
                // Releasing the context frees only the library's copy; the loaded filter stays in
                // force for the child.
                seccomp_release(forbid);
            }
            test::LogCapture log;
            // A "sealed" line appears only if the seal took hold anyway, which breaks the
            // one-newline count below.
            std::string lines = Seal::apply() || Seal::sealed() ? "sealed\n" : "";
            for (const auto& line : log.lines())
                lines += (line.level == LogLevel::error ? "error [" : "normal [") + line.category + "] " +
                         line.message + "\n";
            return lines + opens("AF_INET", AF_INET, SOCK_STREAM);
        });
        // The TCP messages are compared whole, followed by their newline; for a refused filter
        // only the "seccomp: " prefix is fixed, since the rest is the library's text.
        const std::string logged = c.variable ? std::string(c.logged) + "\n" : c.logged;
        EXPECT_THAT(report, testing::StartsWith("error [app] " + logged)) << (c.variable ? c.value : "");
        EXPECT_THAT(report, testing::EndsWith("\nAF_INET: opens"));
        // Exactly one newline means one log line followed by the socket line: no "sealed" line and
        // no second message.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    }
}

} // namespace
} // namespace mulvo
