#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Seal.h"
#include "platform/linux/Launcher.h"
#include "support/ForkedChild.h"
#include "support/TempFolder.h"
#include "support/XdgOpenStandIn.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempFolder;
using test::XdgOpenStandIn;

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns until `done` holds; false after ten seconds (a hang, not a speed goal).
template <class Condition>
bool eventually(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Ended: no such process, or one that only waits to be reaped.
bool gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = read("/proc/" + std::to_string(pid) + "/stat");
    const auto state = stat.rfind(") ");
    return state != std::string::npos && (stat[state + 2] == 'Z' || stat[state + 2] == 'X');
}

// The launcher's answer to `url`, waited for (a hang, not a speed goal).
std::string answerTo(Launcher& launcher, std::string_view url) {
    if (!launcher.send(url)) return "not sent";
    pollfd ready{launcher.answers(), POLLIN, 0};
    if (::poll(&ready, 1, 60000) != 1) return "no answer";
    switch (launcher.receive()) {
    case Launcher::Answer::opened: return "opened";
    case Launcher::Answer::notOpened: return "refused";
    case Launcher::Answer::gone: return "gone";
    case Launcher::Answer::none: break;
    }
    return "none";
}

// A sealed program opens a page: the browser's opener runs unsealed, in a
// session of its own, with the address as given; other schemes start nothing.
// The launcher ends with the program.
TEST(LauncherTest, OpensPagesUnsealedForASealedProgram) {
    const XdgOpenStandIn standIn;
    const std::string url = "https://example.com/a%20b?q=1&r=two#top";
    const std::string report = test::inChild([&] {
        ::setenv("PATH", standIn.path().c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        const auto launcher = Launcher::start();
        if (!launcher) return std::string("(no launcher)");
        if (!Seal::apply()) return std::string("(not sealed)");
        std::string lines;
        for (const std::string& address : {std::string("file:///etc/passwd"), std::string("javascript:alert(1)"), url})
            lines += address + ": " + answerTo(*launcher, address) + "\n";
        // Ends without closing the launcher's socket: as a crash would.
        return lines + std::to_string(launcher->pid());
    });
    const auto last = report.rfind('\n');
    ASSERT_NE(last, std::string::npos) << report;
    EXPECT_EQ(report.substr(0, last + 1),
              "file:///etc/passwd: refused\njavascript:alert(1): refused\n" + url + ": opened\n");

    ASSERT_TRUE(eventually([&] { return standIn.count() == 1; }));
    const fs::path run = fs::directory_iterator(standIn.runs())->path();
    const std::string recorded = read(run);
    const auto session = recorded.find("session: ");
    ASSERT_NE(session, std::string::npos) << recorded;
    EXPECT_EQ(recorded.substr(0, session), "NoNewPrivs:\t0\nSeccomp:\t0\nargument: " + url + "\n");
    EXPECT_NE(std::stol(recorded.substr(session + 9)), ::getsid(0));

    const pid_t launcherPid = std::stoi(report.substr(last + 1));
    EXPECT_TRUE(eventually([&] { return gone(launcherPid); }));
    EXPECT_EQ(standIn.count(), 1U);
}

TEST(LauncherTest, SaysNoWhenNothingOpens) {
    const TempFolder empty;
    const ScopedEnv path("PATH", empty.path().string());
    auto launcher = Launcher::start();
    ASSERT_TRUE(launcher);
    EXPECT_EQ(launcher->receive(), Launcher::Answer::none);
    EXPECT_EQ(answerTo(*launcher, "https://example.com/"), "refused"); // no xdg-open
    EXPECT_EQ(answerTo(*launcher, ""), "not sent");
    EXPECT_EQ(answerTo(*launcher, "https://example.com/" + std::string(Launcher::longestUrl, 'a')), "not sent");
    const pid_t pid = launcher->pid();
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(eventually([&] { return gone(pid); }));
    EXPECT_EQ(launcher->receive(), Launcher::Answer::gone);
    EXPECT_EQ(answerTo(*launcher, "https://example.com/"), "not sent");
    launcher.reset();
    EXPECT_TRUE(gone(pid));

    // Closing the program's end ends the launcher.
    launcher = Launcher::start();
    ASSERT_TRUE(launcher);
    const pid_t second = launcher->pid();
    launcher->close();
    EXPECT_TRUE(eventually([&] { return gone(second); }));
    EXPECT_EQ(launcher->receive(), Launcher::Answer::gone);
}

// xdg-open that finds nothing to open the page with says "no method
// available" and fails: no page opened. One that still runs when the
// launcher's wait is over runs the browser itself: the page opened.
TEST(LauncherTest, AnswersByHowXdgOpenEnds) {
    const XdgOpenStandIn standIn;
    const ScopedEnv path("PATH", standIn.path());
    // Waits for xdg-open to end, however busy the machine.
    auto launcher = Launcher::start(std::chrono::minutes(10));
    ASSERT_TRUE(launcher);
    EXPECT_EQ(answerTo(*launcher, "https://example.com/no-browser"), "refused");
    EXPECT_EQ(answerTo(*launcher, "https://example.com/"), "opened");

    auto brief = Launcher::start(std::chrono::milliseconds(100));
    ASSERT_TRUE(brief);
    EXPECT_EQ(answerTo(*brief, "https://example.com/foreground"), "opened");
    ASSERT_TRUE(eventually([&] { return standIn.count() == 3; }));

    // Ending the launcher ends it also while it waits for an xdg-open, which
    // runs on.
    auto waiting = Launcher::start(std::chrono::minutes(10));
    ASSERT_TRUE(waiting);
    ASSERT_TRUE(waiting->send("https://example.com/foreground"));
    ASSERT_TRUE(eventually([&] { return standIn.count() == 4; }));
    const pid_t pid = waiting->pid();
    waiting.reset();
    EXPECT_TRUE(gone(pid));
}

TEST(LauncherTest, WebAddresses) {
    for (const char* web : {"https://example.com", "http://example.com/path?q=1#f", "HTTPS://EXAMPLE.COM/",
                            "http://[::1]:8080/", "https://user@example.com/"})
        EXPECT_TRUE(isWebAddress(web)) << web;
    for (const char* other : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                              "https:", "https://", "https:///etc/passwd", "https:example.com", " https://example.com",
                              "https://example.com/a b", "https://example.com/\n", "https://example.com/\x7f",
                              "https://ex\xc3\xa4mple.com/", "mailto:someone@example.com", "-https://example.com"})
        EXPECT_FALSE(isWebAddress(other)) << other;
}

} // namespace
} // namespace mulvo
