/*
 * Drives the staged link service through LinkProcess, with shell scripts standing in for the
 * clipboard log tool. The tests check how the service refuses foreign starts, shares one tool
 * among watch requests and answers true or false. They also check how it restarts or stops the
 * tool and how it ends with its connection. Each fake tool records its pid and arguments in its
 * folder; counting those pids shows how often the service started it.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "link/LinkProcess.h"
#include "link/LinkService.h"
#include "support/ProcessMemory.h"
#include "support/TempFolder.h"
#include "watch/CorePboardLog.h"

namespace mulvo::test {
namespace {

// A write line the fake tools print; batch is the message the service is expected to forward for
// it, the event wrapped under pasteboard.
const std::string writeLine =
    R"({"eventMessage":"general has new generation 42 with owner 0x1a00001 - process: xclip - pid: 812"})";
const nlohmann::json batch = {{"pasteboard", {{{"t", "w"}, {"g", 42}, {"pid", 812}, {"p", "xclip"}}}}};
// Ready, one event, then running until stopped.
const std::string steadyTool = "echo ready\necho '" + writeLine + "'\nexec sleep 30";

// The expected answer to watch request id: true once the tool has started and printed its ready
// line, false when it could not, as the tests below check.
nlohmann::json reply(int id, bool watching) { return {{"id", id}, {"reply", watching}}; }

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

TEST(LinkServiceTest, RefusesAnyOtherStart) {
    struct Case {
        std::vector<std::string> args;
        LinkProcess::Fd3 fd3;
        std::string message;
    };
    const std::string stranger = "studio.orlimont.mulvo.link: started by Mulvo only\n";
    const std::string usage = "usage: studio.orlimont.mulvo.link [--tool PATH]\n";
    // When descriptor 3 is closed or a pipe, the service refuses as a stranger even with good
    // arguments. With a socket, --tool without a path, an empty path or any other flag gives the
    // usage line. Every case ends with status 2.
    const Case cases[] = {
        {{}, LinkProcess::Fd3::closed, stranger},         {{"--tool", "/bin/true"}, LinkProcess::Fd3::pipe, stranger},
        {{"--tool"}, LinkProcess::Fd3::socket, usage},    {{"--tool", ""}, LinkProcess::Fd3::socket, usage},
        {{"--verbose"}, LinkProcess::Fd3::socket, usage},
    };
    for (const Case& c : cases) {
        LinkProcess service(c.args, c.fd3);
        EXPECT_EQ(service.status(), 2) << c.message;
        EXPECT_EQ(service.errors(), c.message);
    }
}

TEST(LinkServiceTest, TwoRequestsShareOneTool) {
    TempFolder folder;
    LinkProcess service({"--tool", fakeTool(folder.path(), steadyTool)});
    service.watch(1);
    service.watch(2);
    std::vector<nlohmann::json> got;
    got.reserve(3);
    // A missing message becomes null, so the checks below fail instead of throwing on an empty
    // optional.
    for (int i = 0; i < 3; ++i) got.push_back(service.receive().value_or(nullptr));
    // The batch may come before or after the second answer, never before the first.
    EXPECT_EQ(got[0], reply(1, true));
    EXPECT_TRUE((got[1] == reply(2, true) && got[2] == batch) || (got[1] == batch && got[2] == reply(2, true)));
    service.watch(3);
    EXPECT_EQ(service.receive(), reply(3, true));
    // Three requests, one tool process: later requests join the running tool.
    EXPECT_EQ(toolPids(folder.path()).size(), 1U);
    // The texts it passes on stay in its memory.
    EXPECT_EQ(coreLimit(service.pid()), "0");
    EXPECT_NE(readableBySameUser(service.pid()), std::optional(true));
    const std::vector<std::string> arguments(PboardLog::arguments.begin(), PboardLog::arguments.end());
    // The tool gets exactly PboardLog::arguments, which the script wrote one per line.
    EXPECT_EQ(lines(folder.path() / "args"), arguments);
}

TEST(LinkServiceTest, AToolThatEndsIsStartedAgainTwoSecondsLater) {
    TempFolder folder;
    LinkProcess service({"--tool", fakeTool(folder.path(), steadyTool)});
    service.watch(1);
    ASSERT_EQ(service.receive(), reply(1, true));
    ASSERT_EQ(service.receive(), batch);
    const auto killed = std::chrono::steady_clock::now();
    ::kill(toolPids(folder.path()).at(0), SIGKILL);
    ASSERT_TRUE(eventually([&] { return toolPids(folder.path()).size() == 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - killed, LinkService::restartDelay);
    // The new tool's events flow; nobody asked, so nothing is answered.
    EXPECT_EQ(service.receive(), batch);
}

TEST(LinkServiceTest, TheConnectionsEndStopsToolAndService) {
    TempFolder folder;
    // A tool that holds on to its stream until it is told to go.
    LinkProcess service({"--tool", fakeTool(folder.path(), "echo ready\nexec sleep 30")});
    service.watch(1);
    ASSERT_EQ(service.receive(), reply(1, true));
    // Closing this end must make the service exit with status 0 and stop the tool; without that,
    // the tool's sleep would run for 30 s.
    service.hangUp();
    EXPECT_EQ(service.status(), 0);
    EXPECT_FALSE(isRunning(toolPids(folder.path()).at(0)));
}

TEST(LinkServiceTest, AToolThatCannotStartAnswersFalse) {
    struct Case {
        std::string name;
        std::string body; // none: the tool is missing
        bool runs;        // a process was started
    };
    const Case cases[] = {
        {"missing", "", false},
        {"ends before its ready line", "exit 0", true},
        {"not executable", "-", false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::string tool = (folder.path() / "missing").string();
        // An empty body writes no script and leaves a path that does not exist; "-" writes a
        // script and then drops its execute bits.
        if (!c.body.empty()) tool = fakeTool(folder.path(), c.body);
        if (c.body == "-") ::chmod(tool.c_str(), 0600);
        LinkProcess service({"--tool", tool});
        // What is no request of ours goes unanswered.
        service.sendBytes(std::string("\0\0\0\3abc", 7));
        service.send({{"id", 7}, {"call", "forgetPasteboard"}});
        service.watch(1);
        EXPECT_EQ(service.receive(), reply(1, false)) << c.name;
        // Asked again, it tries again.
        service.watch(2);
        EXPECT_EQ(service.receive(), reply(2, false)) << c.name;
        // Each watch tries one start. A script that runs records a pid each time, which gives 2; a
        // missing or non-executable one records none.
        EXPECT_EQ(toolPids(folder.path()).size(), c.runs ? 2U : 0U) << c.name;
        // A failed start leaves the service running: status with no wait still finds it alive.
        EXPECT_EQ(service.status(0ms), std::nullopt) << c.name;
    }
}

TEST(LinkServiceTest, ASilentToolIsStoppedAndAnsweredFalse) {
    TempFolder folder;
    // Deaf to SIGTERM too: it takes the SIGKILL a second later.
    LinkProcess service({"--tool", fakeTool(folder.path(), "trap '' TERM\nexec sleep 30")});
    const auto asked = std::chrono::steady_clock::now();
    service.watch(1);
    service.watch(2);
    EXPECT_EQ(service.receive(), reply(1, false));
    EXPECT_EQ(service.receive(), reply(2, false));
    // Both requests wait on the same start, so neither answer comes before readyWait has passed;
    // isRunning then shows the tool is gone.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, LinkService::readyWait);
    EXPECT_FALSE(isRunning(toolPids(folder.path()).at(0)));
}

TEST(LinkServiceTest, AFailedRelaunchEndsTheService) {
    TempFolder folder;
    const std::string once = (folder.path() / "once").string();
    // Starts once; every later start fails.
    LinkProcess service(
        {"--tool", fakeTool(folder.path(), "[ -e '" + once + "' ] && exit 1\ntouch '" + once + "'\necho ready")});
    service.watch(1);
    ASSERT_EQ(service.receive(), reply(1, true));
    EXPECT_EQ(service.status(), 1);
    EXPECT_EQ(toolPids(folder.path()).size(), 2U);
}

TEST(LinkServiceTest, AnOverlongFrameBreaksTheConnection) {
    TempFolder folder;
    LinkProcess service({"--tool", fakeTool(folder.path(), "echo ready\nexec sleep 30")});
    service.watch(1);
    ASSERT_EQ(service.receive(), reply(1, true));
    // A four-byte frame header the service rejects: it must exit 1 and close its end, so receive
    // sees the connection end, and it must stop its tool.
    service.sendBytes(std::string("\x01\0\0\x01", 4));
    EXPECT_EQ(service.status(), 1);
    EXPECT_EQ(service.receive(), std::nullopt);
    EXPECT_FALSE(isRunning(toolPids(folder.path()).at(0)));
}

} // namespace
} // namespace mulvo::test
