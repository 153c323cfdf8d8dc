#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileDescriptor.h"
#include "link/LinkProcess.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"
#include "watch/CorePboardLog.h"
#include "watch/Helper.h"
#include "support/Paths.h"

namespace mulvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::fakeTool;
using test::toolPids;

const std::string service = mulvo::test::stagePath("libexec/mulvo/studio.orlimont.mulvo.link").string();
const std::string writeLine =
    R"({"eventMessage":"general has new generation 42 with owner 0x1a00001 - process: xclip - pid: 812"})";
// Ready, one event, then running until stopped.
const std::string steadyTool = "echo ready\necho '" + writeLine + "'\nexec sleep 60";

// A busy machine starts processes slowly; a long limit costs nothing when all goes well.
bool eventually(const std::function<bool()>& done) { return test::waitUntil(done, 60s); }

const auto restartDelay = std::chrono::duration_cast<std::chrono::milliseconds>(Helper::restartDelay);

bool running(pid_t pid) { return ::kill(pid, 0) == 0; }

std::vector<pid_t> pidsIn(const fs::path& file) {
    std::vector<pid_t> pids;
    std::ifstream in(file);
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
}

class HelperService : public testing::Test {
protected:
    ~HelperService() override {
        // A tool whose service was killed outlives it; it must not outlive the test.
        for (const pid_t pid : toolPids(folder.path())) ::kill(pid, SIGKILL);
    }
    std::vector<std::string> withTool(const std::string& body) const {
        return {"--tool", fakeTool(folder.path(), body).string()};
    }
    // A shell script in the service's place: notes its pid in `starts`, then runs `body`.
    std::string standIn(const std::string& body) const {
        const fs::path script = folder.path() / "service";
        std::ofstream(script) << "#!/bin/sh\necho $$ >>'" << starts.string() << "'\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }

    test::TempFolder folder;
    fs::path starts = folder.path() / "starts";
};

TEST_F(HelperService, AnsweredTrueItWatchesAndHandsOnBatches) {
    // A descriptor without close-on-exec that the service must not get.
    const fs::path strayFile = folder.path() / "stray";
    std::ofstream(strayFile) << "";
    FileDescriptor stray(::open(strayFile.c_str(), O_RDONLY));
    std::vector<std::vector<PboardEvent>> batches;
    pid_t pid = 0;
    {
        Helper helper(service, withTool(steadyTool));
        helper.setOnEvents([&](const std::vector<PboardEvent>& events) { batches.push_back(events); });
        EXPECT_FALSE(helper.watching());
        helper.startWatching();
        ASSERT_TRUE(eventually([&] { return helper.watching() && !batches.empty(); }));
        ASSERT_TRUE(helper.servicePid());
        pid = *helper.servicePid();
        EXPECT_EQ(batches, (std::vector<std::vector<PboardEvent>>{{PboardEvent::wrote(42, 812, "xclip")}}));

        const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
        EXPECT_EQ(fs::read_symlink(descriptors / "0"), "/dev/null");
        EXPECT_EQ(fs::read_symlink(descriptors / "1"), "/dev/null");
        for (const fs::directory_entry& entry : fs::directory_iterator(descriptors)) {
            std::error_code error;
            EXPECT_NE(fs::read_symlink(entry.path(), error), strayFile) << entry.path();
        }
    }
    // Gone with its client, and reaped.
    EXPECT_FALSE(running(pid));
}

TEST_F(HelperService, AKilledServiceIsStartedAgainASecondLater) {
    Helper helper(service, withTool(steadyTool));
    helper.startWatching();
    ASSERT_TRUE(eventually([&] { return helper.watching(); }));
    const pid_t first = *helper.servicePid();

    const auto killed = std::chrono::steady_clock::now();
    ::kill(first, SIGKILL);
    // False as soon as the end is seen, before any new service.
    ASSERT_TRUE(eventually([&] { return !helper.watching(); }));
    EXPECT_FALSE(helper.servicePid());

    ASSERT_TRUE(eventually([&] { return helper.watching(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - killed, 900ms);
    ASSERT_TRUE(helper.servicePid());
    EXPECT_NE(*helper.servicePid(), first);
    EXPECT_FALSE(running(first));
}

TEST_F(HelperService, AServiceWhoseToolCannotComeBackIsAskedOnceMore) {
    // The tool starts once; every later start fails. Its relaunch fails, the
    // service ends, and the new service answers false.
    const fs::path once = folder.path() / "once";
    Helper helper(service, withTool("[ -e '" + once.string() + "' ] && exit 1\ntouch '" + once.string() +
                                    "'\necho ready\nexec sleep 60"));
    helper.startWatching();
    ASSERT_TRUE(eventually([&] { return helper.watching(); }));
    const pid_t first = *helper.servicePid();
    ::kill(toolPids(folder.path()).at(0), SIGKILL);

    ASSERT_TRUE(eventually([&] { return helper.servicePid() && *helper.servicePid() != first; }));
    const pid_t second = *helper.servicePid();
    ASSERT_TRUE(eventually([&] { return toolPids(folder.path()).size() == 3; }));
    // The answer false keeps the new service; nothing is tried again.
    ASSERT_TRUE(test::waitPast(restartDelay));
    EXPECT_FALSE(helper.watching());
    EXPECT_EQ(helper.servicePid(), second);
    EXPECT_EQ(toolPids(folder.path()).size(), 3u);
}

TEST_F(HelperService, AServiceThatCannotRunOrEndsBeforeAnsweringIsGivenUp) {
    const std::string plainFile = (folder.path() / "not-a-program").string();
    std::ofstream(plainFile) << "#!/bin/sh\n";
    ::chmod(plainFile.c_str(), 0644);
    for (const std::string& missing : {(folder.path() / "missing").string(), plainFile}) {
        Helper helper(missing);
        helper.startWatching();
        EXPECT_FALSE(helper.watching()) << missing;
        EXPECT_FALSE(helper.servicePid()) << missing;
    }

    Helper helper(standIn("exit 0"));
    helper.startWatching();
    ASSERT_TRUE(eventually([&] { return !helper.servicePid(); }));
    // Past a restart set when it ended: nothing comes back.
    ASSERT_TRUE(test::waitPast(restartDelay));
    EXPECT_FALSE(helper.watching());
    EXPECT_FALSE(helper.servicePid());
    EXPECT_EQ(pidsIn(starts).size(), 1u);
}

TEST_F(HelperService, AnOverlongFrameAfterTheAnswerIsAnInterruption) {
    // Answers true unasked, then announces a frame longer than the link allows.
    Helper helper(standIn(R"(printf '\000\000\000\025{"id":1,"reply":true}\001\000\000\001' >&3)"
                          "\nexec sleep 60"));
    helper.startWatching();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually([&] { return pidsIn(starts).size() >= 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 900ms);
    const pid_t first = pidsIn(starts).at(0);
    // Stopped, not left beside the next one.
    EXPECT_TRUE(eventually([&] { return !running(first); }));
}

} // namespace
} // namespace mulvo
