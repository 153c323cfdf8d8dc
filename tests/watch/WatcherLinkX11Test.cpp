#include <csignal>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "link/ReaderProcess.h"
#include "platform/Pasteboard.h"
#include "support/DesktopSupport.h"
#include "support/X11Watcher.h"
#include "watch/Helper.h"
#include "watch/LinkEvents.h"
#include "support/Paths.h"
#include "support/TempFolder.h"

namespace mulvo {
namespace {

using namespace std::chrono_literals;
using test::copyOutside;
using test::pasteOutside;
using test::waitUntil;

const std::string service = mulvo::test::stagePath("libexec/mulvo/studio.orlimont.mulvo.link").string();

// A line with a GitHub-style token, built at run time, different for each `n`.
std::string keyLine(int n) {
    return "export GITHUB_TOKEN=gh" + std::string("p_Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p") + std::to_string(n % 10) +
           " #" + std::to_string(n);
}

bool offers(std::string_view type) {
    return ("\n" + pasteOutside("TARGETS")).find("\n" + std::string(type) + "\n") != std::string::npos;
}

// The children of a process, from the kernel's list.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> found;
    for (pid_t child; in >> child;) found.push_back(child);
    return found;
}

// The real watcher, pasteboard and workspace on the test's X server, told by
// the staged link service and clipboard log tool who reads the clipboard.
class WatcherLinkOnX11 : public testing::Test, protected test::X11Watcher {
protected:
    WatcherLinkOnX11() {
        watcher.start();
        followLinkEvents(helper, watcher, workspace);
        helper.startWatching();
    }

    // Copies a new secret with xclip and waits for the watcher to hush it; its clip.
    const Clip* copySecret(int n) {
        const std::size_t before = log.clips().size();
        copyOutside(keyLine(n));
        const bool hushed = waitUntil([&] { return log.clips().size() > before && offers(Marker::concealed); }, 20s);
        EXPECT_TRUE(hushed) << n;
        return hushed ? &log.clips().front() : nullptr;
    }
    // The readings of the newest clip, once `count` of them are there or 10 s passed.
    std::vector<Clip::Reading> readingsOnceThere(std::size_t count, std::chrono::milliseconds limit = 10s) {
        waitUntil([&] { return log.clips().front().readers.size() >= count; }, limit);
        return log.clips().front().readers;
    }

    Helper helper{service};
};

// The readers are X clients that stay: the tool names a client from its
// process when it sees it connect, and a reader as brief as `xclip -o` can be
// gone by then on a busy machine.
TEST_F(WatcherLinkOnX11, ReadsOfAHushedCopyAreRecordedByWhoReadThem) {
    ASSERT_TRUE(waitUntil([&] { return helper.watching(); }, 60s));
    test::ReaderProcess reader;

    const Clip* secret = copySecret(1);
    ASSERT_TRUE(secret);
    const Uuid secretID = secret->id;
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(1));
    std::vector<Clip::Reading> readings = readingsOnceThere(1);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].app.name, "cliplog_tool_reader");
    EXPECT_FALSE(readings[0].app.bundleID);
    EXPECT_TRUE(readings[0].ignoredMarker);
    ASSERT_TRUE(log.clips().front().source);
    EXPECT_EQ(log.clips().front().source->name, "xclip");

    // The same reader again, then a read of a plain copy: nothing more. The
    // secret copied after them shows that the link's events up to there came.
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(1));
    copyOutside("a plain line");
    ASSERT_TRUE(waitUntil([&] { return log.clips().front().text == "a plain line"; }, 20s));
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data a plain line");
    ASSERT_TRUE(copySecret(2));
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(2));
    ASSERT_EQ(readingsOnceThere(1).size(), 1u);
    EXPECT_EQ(log.find(secretID)->readers.size(), 1u);
    EXPECT_TRUE(log.clips()[1].readers.empty());
}

// What a reader asked the clipboard's owner for tells whether it looked away:
// a manager that honours the hint asks for it and stops there.
TEST_F(WatcherLinkOnX11, AReaderThatAskedOnlyForTheHintLookedAwayAndOneThatAskedForTheTextDidNot) {
    ASSERT_TRUE(waitUntil([&] { return helper.watching(); }, 60s));
    test::ReaderProcess reader;

    ASSERT_TRUE(copySecret(5));
    EXPECT_EQ(reader.ask("read CLIPBOARD TARGETS").substr(0, 4), "got ");
    EXPECT_EQ(reader.ask("read CLIPBOARD " + std::string(PasteboardType::kdePasswordHint)), "got 6 bytes");
    std::vector<Clip::Reading> readings = readingsOnceThere(1);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].app.name, "cliplog_tool_reader");
    EXPECT_FALSE(readings[0].ignoredMarker);

    // The same reader asking for the text after all has it.
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(5));
    EXPECT_TRUE(waitUntil([&] { return log.clips().front().readers.at(0).ignoredMarker; }, 10s));
    EXPECT_EQ(log.clips().front().readers.size(), 1u);
}

// Any program can take the name of a desktop helper whose reads are left out.
TEST_F(WatcherLinkOnX11, AReaderNamedLikeADesktopHelperIsStillRecorded) {
    ASSERT_TRUE(waitUntil([&] { return helper.watching(); }, 60s));
    const test::TempFolder folder;
    const std::filesystem::path impostor = folder.path() / "xfsettingsd";
    std::filesystem::copy_file(MULVO_CLIPLOG_READER, impostor);
    test::ReaderProcess reader(QString::fromStdString(impostor.string()));

    ASSERT_TRUE(copySecret(6));
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(6));
    const std::vector<Clip::Reading> readings = readingsOnceThere(1);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].app.name, "xfsettingsd");
    EXPECT_TRUE(readings[0].ignoredMarker);
}

TEST_F(WatcherLinkOnX11, TheAppInFrontPastesOnceAndReadsAreRecordedAgainAfterTheToolCameBack) {
    ASSERT_TRUE(waitUntil([&] { return helper.watching(); }, 60s));
    preferences.setPasteOnce(true);
    test::ReaderProcess reader;
    ASSERT_EQ(reader.ask("activate"), "activated");

    ASSERT_TRUE(copySecret(3));
    EXPECT_EQ(reader.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(3));
    // Wiped well before the minute the setting gives it: the paste did it.
    EXPECT_TRUE(waitUntil([] { return !offers("UTF8_STRING"); }, 10s));
    EXPECT_TRUE(log.clips().front().readers.empty());

    // Another reader, not in front; connected before the tool comes back, which names it then.
    test::ReaderProcess other;
    const std::vector<pid_t> tools = childrenOf(*helper.servicePid());
    ASSERT_EQ(tools.size(), 1u);
    ::kill(tools[0], SIGKILL);
    // Back about two seconds later; until then reads go unseen, so each try is a new copy.
    bool recorded = false;
    for (int n = 4; n < 40 && !recorded; ++n) {
        ASSERT_TRUE(copySecret(n));
        EXPECT_EQ(other.ask("read CLIPBOARD UTF8_STRING"), "data " + keyLine(n));
        recorded = readingsOnceThere(1, 3s).size() == 1;
    }
    EXPECT_TRUE(recorded);
    EXPECT_EQ(log.clips().front().readers.at(0).app.name, "cliplog_tool_reader");
    EXPECT_TRUE(helper.watching());
}

} // namespace
} // namespace mulvo
