#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/FileDescriptor.h"
#include "support/DesktopSupport.h"
#include "support/TempFolder.h"
#include "watch/CorePboardLog.h"
#include "watch/Helper.h"

namespace mulvo {
namespace {

using namespace std::chrono_literals;

const std::string standIn = MULVO_SOURCE_DIR "/tests/watch/link/stand_in_service.py";

// Python starts slowly on a busy machine; a long limit costs nothing when all goes well.
bool eventually(const std::function<bool()>& done) { return test::waitUntil(done, 60s); }

// One started stand-in: its pid, the descriptors above 3 it inherited, where
// its standard input and output lead.
struct Start {
    pid_t pid = 0;
    std::string inherited, input, output;
};

class HelperService : public testing::Test {
protected:
    std::vector<Start> starts() const {
        std::vector<Start> found;
        std::ifstream in(log);
        for (Start start; in >> start.pid >> start.inherited >> start.input >> start.output;) found.push_back(start);
        return found;
    }
    std::vector<std::string> arguments(std::vector<std::string> options) const {
        options.insert(options.begin(), log);
        return options;
    }
    static bool running(pid_t pid) { return ::kill(pid, 0) == 0; }

    test::TempFolder folder;
    std::string log = (folder.path() / "starts").string();
};

TEST_F(HelperService, AnsweredTrueItWatchesAndHandsOnBatches) {
    // A descriptor without close-on-exec that the service must not get.
    FileDescriptor stray(::open("/dev/null", O_RDONLY));
    const std::string batch = R"([{"t":"w","g":7,"pid":41,"p":"xclip"},{"g":7,"pid":"x","p":"bad"},)"
                              R"({"t":"r","g":7,"pid":42,"p":"reader","f":"UTF8_STRING"}])";
    std::vector<std::vector<PboardEvent>> batches;
    pid_t pid = 0;
    {
        Helper helper(standIn, arguments({"batch=" + batch}));
        helper.setOnEvents([&](const std::vector<PboardEvent>& events) { batches.push_back(events); });
        EXPECT_FALSE(helper.watching());
        helper.startWatching();
        ASSERT_TRUE(eventually([&] { return helper.watching() && !batches.empty(); }));
        ASSERT_TRUE(helper.servicePid());
        pid = *helper.servicePid();

        const std::vector<Start> started = starts();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].pid, pid);
        EXPECT_EQ(started[0].inherited, "-");
        EXPECT_EQ(started[0].input, "/dev/null");
        EXPECT_EQ(started[0].output, "/dev/null");
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0], (std::vector<PboardEvent>{PboardEvent::wrote(7, 41, "xclip"),
                                                        PboardEvent::read(7, 42, "reader", "UTF8_STRING")}));
    }
    // Gone with its client, and reaped.
    EXPECT_FALSE(running(pid));
}

TEST_F(HelperService, AServiceThatEndsAfterItAnsweredIsStartedAgainASecondLater) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        // How the first service goes away: killed, or by breaking the framing.
        bool kill;
    };
    for (const Case& c : {Case{"killed", {}, true}, Case{"overlong frame", {"overlong"}, false}}) {
        SCOPED_TRACE(c.name);
        std::remove(log.c_str());
        Helper helper(standIn, arguments(c.options));
        helper.startWatching();
        auto ended = std::chrono::steady_clock::now();
        ASSERT_TRUE(helper.servicePid());
        const pid_t first = *helper.servicePid();
        if (c.kill) {
            ASSERT_TRUE(eventually([&] { return helper.watching(); }));
            ended = std::chrono::steady_clock::now();
            ::kill(first, SIGKILL);
            ASSERT_TRUE(eventually([&] { return !helper.watching(); }));
        }
        ASSERT_TRUE(eventually([&] { return starts().size() >= 2; }));
        // Not before the delay: a service that keeps failing is not restarted in a busy loop.
        EXPECT_GE(std::chrono::steady_clock::now() - ended, 900ms);
        EXPECT_TRUE(eventually([&] { return !running(first); }));
        EXPECT_NE(starts()[1].pid, first);
        if (c.kill) {
            EXPECT_TRUE(eventually([&] { return helper.watching(); }));
        }
        EXPECT_EQ(starts().size(), 2u);
    }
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

    Helper helper(standIn, arguments({"exit"}));
    helper.startWatching();
    ASSERT_TRUE(eventually([&] { return !helper.servicePid(); }));
    // Longer than the restart delay: nothing comes back.
    test::waitUntil([] { return false; }, 1500ms);
    EXPECT_FALSE(helper.watching());
    EXPECT_FALSE(helper.servicePid());
    EXPECT_EQ(starts().size(), 1u);
}

TEST_F(HelperService, AnAnswerOfFalseLeavesItNotWatching) {
    Helper helper(standIn, arguments({"answer=false", R"(batch=[])"}));
    bool handed = false;
    helper.setOnEvents([&](const std::vector<PboardEvent>& events) { handed = events.empty(); });
    helper.startWatching();
    // The batch follows the answer.
    ASSERT_TRUE(eventually([&] { return handed; }));
    EXPECT_FALSE(helper.watching());
}

} // namespace
} // namespace mulvo
