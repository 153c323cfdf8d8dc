/*
 * Checks displayOverTcp and busOverTcp against lists of address strings, expecting false for local
 * forms and true for any form that reaches the server over TCP.
 */
#include <gtest/gtest.h>

#include "platform/linux/TcpTransport.h"

namespace mulvo {
namespace {

TEST(TcpTransportTest, DisplayOverTcp) {
    // Empty, bare display numbers, unix forms, a socket path and unparsable text all count as
    // local.
    for (const char* local : {"", ":0", ":1.0", "unix:0", "unix/:0", "/tmp/.X11-unix/X0", "not a display"})
        EXPECT_FALSE(displayOverTcp(local)) << local;
    for (const char* remote :
         {"localhost:10.0", "host:0", "[::1]:0", "127.0.0.1:0", "tcp/localhost:0", "tcp/:0", "inet6/::1:0"})
        EXPECT_TRUE(displayOverTcp(remote)) << remote;
}

TEST(TcpTransportTest, BusOverTcp) {
    // A unix path that merely contains "tcp:" stays local.
    for (const char* local :
         {"", "unix:path=/run/user/1000/bus", "unix:abstract=/tmp/dbus-x,guid=1", "unix:path=/tcp:host", "autolaunch:"})
        EXPECT_FALSE(busOverTcp(local)) << local;
    // A tcp transport anywhere in a ';'-separated address list counts, even "tcp:" with no keys.
    for (const char* remote : {"tcp:host=example,port=1", "nonce-tcp:host=localhost,port=2,noncefile=/n",
                               "unix:path=/run/bus;tcp:host=h,port=3", "tcp:"})
        EXPECT_TRUE(busOverTcp(remote)) << remote;
}

} // namespace
} // namespace mulvo
