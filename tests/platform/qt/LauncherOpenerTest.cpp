#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/Launcher.h"
#include "platform/qt/LauncherOpener.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"
#include "support/XdgOpenStandIn.h"

namespace mulvo {
namespace {

using test::waitUntil;

// Asks `opener` for each address; the answers, as they come, name them.
class Asked {
public:
    void ask(Opener& opener, const std::string& url) {
        opener.openUrl(url, [this, url](bool opened) { answers.push_back(url + (opened ? ": opened" : ": not")); });
    }
    std::vector<std::string> answers;
};

// The answers come later, on the event loop, each to its own address: false
// where xdg-open found no browser or the launcher refused the address.
TEST(LauncherOpenerTest, AnswersComeOnTheEventLoopInTurn) {
    const test::XdgOpenStandIn standIn;
    const test::ScopedEnv path("PATH", standIn.path());
    // Waits for xdg-open to end, however busy the machine: a slow failure
    // would otherwise be taken for a browser in its foreground.
    const auto launcher = Launcher::start(std::chrono::minutes(10));
    ASSERT_TRUE(launcher);
    LauncherOpener opener(*launcher);
    Asked asked;
    for (const char* url : {"https://example.com/no-browser", "file:///etc/passwd", "https://example.com/", ""})
        asked.ask(opener, url);
    EXPECT_TRUE(asked.answers.empty()) << "never at once";
    ASSERT_TRUE(waitUntil([&] { return asked.answers.size() == 4; }));
    // The address refused here answers first, on the next turn of the loop.
    EXPECT_EQ(asked.answers, (std::vector<std::string>{": not", "https://example.com/no-browser: not",
                                                       "file:///etc/passwd: not", "https://example.com/: opened"}));
}

// A launcher that ended is given up: what waits for it, and what is asked
// after, answers false.
TEST(LauncherOpenerTest, ALauncherThatEndedAnswersNo) {
    const test::XdgOpenStandIn standIn;
    const test::ScopedEnv path("PATH", standIn.path());
    const auto launcher = Launcher::start(std::chrono::minutes(10));
    ASSERT_TRUE(launcher);
    LauncherOpener opener(*launcher);
    Asked asked;
    asked.ask(opener, "https://example.com/foreground");
    ASSERT_TRUE(waitUntil([&] { return standIn.count() == 1; }));
    ::kill(launcher->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return asked.answers.size() == 1; }));
    asked.ask(opener, "https://example.com/");
    ASSERT_TRUE(waitUntil([&] { return asked.answers.size() == 2; }));
    EXPECT_EQ(asked.answers,
              (std::vector<std::string>{"https://example.com/foreground: not", "https://example.com/: not"}));
    EXPECT_EQ(launcher->answers(), -1);
}

} // namespace
} // namespace mulvo
