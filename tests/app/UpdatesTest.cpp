#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/UpdateCheckHook.h"
#include "app/Updates.h"
#include "app/Version.h"
#include "support/FakeUpdateFramework.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

namespace mulvo {
// Failures name the phase by the title it shows.
void PrintTo(const Updates::Phase& phase, std::ostream* out) {
    *out << std::visit(
        [](const auto& p) -> std::string {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, Updates::Available>) return "available " + p.version;
            if constexpr (std::is_same_v<P, Updates::Downloading>) return "downloading " + std::to_string(p.progress);
            if constexpr (std::is_same_v<P, Updates::Failed>) return "failed " + p.message;
            if constexpr (std::is_same_v<P, Updates::Idle>) return "idle";
            if constexpr (std::is_same_v<P, Updates::Checking>) return "checking";
            if constexpr (std::is_same_v<P, Updates::UpToDate>) return "up to date";
            return "installing";
        },
        phase);
}
} // namespace mulvo

namespace mulvo::test {
namespace {

using Phase = Updates::Phase;
constexpr char feed[] = "https://updates.mulvo.test/feed.xml";
constexpr char onceADay[] = "Mulvo looks for updates once a day on updates.mulvo.test.";
constexpr char restarts[] = "Mulvo restarts to finish. Your history is kept.";

// Replies and acknowledgements handed to the driver, each counting its calls.
struct Answers {
    std::vector<std::vector<UpdateChoice>> replies;
    std::vector<int> acknowledgements;

    UpdateDriverRoles::Reply reply() {
        const std::size_t index = replies.size();
        replies.emplace_back();
        return [this, index](UpdateChoice choice) { replies[index].push_back(choice); };
    }
    UpdateDriverRoles::Acknowledgement acknowledgement() {
        const std::size_t index = acknowledgements.size();
        acknowledgements.push_back(0);
        return [this, index] { ++acknowledgements[index]; };
    }
};

class UpdatesTest : public testing::Test {
protected:
    // A driver with an updater over the scripted fake.
    Updates& driver() {
        drivers.push_back(std::make_unique<Updates>(feed, FakeUpdateFramework::factory(script)));
        return *drivers.back();
    }

    std::shared_ptr<FakeUpdateFramework::Script> script = std::make_shared<FakeUpdateFramework::Script>();
    Answers answers;
    std::vector<std::unique_ptr<Updates>> drivers;
};

TEST_F(UpdatesTest, EachRoleSetsItsPhaseAndCallsWhatItIsHandedOnce) {
    using Step = std::function<void(Updates&, Answers&)>;
    const auto found = [](const char* version, UpdateStage stage) {
        return [version, stage](Updates& u, Answers& a) { u.updateFound(version, stage, a.reply()); };
    };
    const std::vector<UpdateChoice> install{UpdateChoice::install};
    struct Row {
        const char* name;
        Step before;
        Step role;
        Phase phase;
        std::vector<std::vector<UpdateChoice>> replies = {};
        std::vector<int> acknowledgements = {};
    };
    const Row rows[] = {
        {"a check by the user begins", {}, [](Updates& u, Answers&) { u.userCheckStarted(); }, Updates::Checking{}},
        {"an update found waits", {}, found("1.5", UpdateStage::notDownloaded), Updates::Available{"1.5"}, {{}}},
        {"an update found at the installing stage is answered",
         {},
         found("1.5", UpdateStage::installing),
         Updates::Downloading{0},
         {install}},
        {"an update found once install was asked is answered",
         [&](Updates& u, Answers& a) {
             found("1.5", UpdateStage::notDownloaded)(u, a);
             u.install();
         },
         found("1.5", UpdateStage::downloaded),
         Updates::Downloading{0},
         {install, install}},
        {"nothing found",
         {},
         [](Updates& u, Answers& a) { u.updateNotFound("no newer version", a.acknowledgement()); },
         Updates::UpToDate{},
         {},
         {1}},
        {"the updater failed",
         {},
         [](Updates& u, Answers& a) { u.updaterFailed("The feed is unreachable.", a.acknowledgement()); },
         Updates::Failed{"The feed is unreachable."},
         {},
         {1}},
        {"a failure without a message",
         {},
         [](Updates& u, Answers& a) { u.updaterFailed("", a.acknowledgement()); },
         Updates::Failed{"Try again in a moment."},
         {},
         {1}},
        {"a download started", {}, [](Updates& u, Answers&) { u.downloadStarted(); }, Updates::Downloading{0}},
        {"extraction started", {}, [](Updates& u, Answers&) { u.extractionStarted(); }, Updates::Installing{}},
        {"ready to install is answered",
         {},
         [](Updates& u, Answers& a) { u.readyToInstall(a.reply()); },
         Updates::Installing{},
         {install}},
        {"installing started", {}, [](Updates& u, Answers&) { u.installing(); }, Updates::Installing{}},
        {"installed and relaunched leaves the phase",
         [](Updates& u, Answers&) { u.userCheckStarted(); },
         [](Updates& u, Answers& a) { u.installedAndRelaunched(a.acknowledgement()); },
         Updates::Checking{},
         {},
         {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Answers handed;
        Updates& updates = driver();
        if (row.before) row.before(updates, handed);
        row.role(updates, handed);
        EXPECT_EQ(updates.phase(), row.phase);
        EXPECT_EQ(handed.replies, row.replies);
        EXPECT_EQ(handed.acknowledgements, row.acknowledgements);
    }

    const UpdateDriverRoles::Permission permission = driver().permissionForAutomaticChecks();
    EXPECT_TRUE(permission.automaticChecks);
    EXPECT_FALSE(permission.sendSystemProfile);
}

TEST_F(UpdatesTest, CheckNowAnswersAWaitingUpdateAndAReplacedOneIsDropped) {
    script->onCheck = [this](UpdateDriverRoles& framework) {
        framework.userCheckStarted();
        framework.updateFound("2.0", UpdateStage::notDownloaded, answers.reply());
    };
    Updates& updates = driver();
    EXPECT_EQ(updates.statusTitle(), "Updates install automatically");
    EXPECT_EQ(updates.statusNote(), onceADay);
    EXPECT_TRUE(updates.canCheck());
    updates.install(); // nothing waits yet
    EXPECT_EQ(script->checks, 0);

    updates.check();
    EXPECT_EQ(script->checks, 1);
    EXPECT_TRUE(updates.available());
    EXPECT_EQ(updates.statusTitle(), "Mulvo 2.0 is ready");
    EXPECT_EQ(updates.statusNote(), restarts);
    updates.updateFound("2.0.1", UpdateStage::notDownloaded, answers.reply());
    EXPECT_EQ(updates.statusTitle(), "Mulvo 2.0.1 is ready");

    updates.check();
    EXPECT_EQ(script->checks, 1); // no new check: the waiting update is answered
    EXPECT_EQ(updates.statusTitle(), "Downloading\u2026 0%");
    EXPECT_FALSE(updates.canCheck());
    EXPECT_EQ(answers.replies, (std::vector<std::vector<UpdateChoice>>{{}, {UpdateChoice::install}}));
}

TEST_F(UpdatesTest, ProgressIsZeroWithoutALengthAndNeverAboveAHundred) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> lengths; // reported before each piece; 0: none
        std::vector<std::uint64_t> pieces;
        const char* title;
    };
    const Case cases[] = {
        {"no length", {0, 0}, {400, 700}, "Downloading\u2026 0%"},
        {"a third", {1000}, {333}, "Downloading\u2026 33%"},
        {"truncated, not rounded", {1000, 0}, {500, 499}, "Downloading\u2026 99%"},
        {"all of it", {1000, 0}, {600, 400}, "Downloading\u2026 100%"},
        {"more than expected", {1000, 0}, {900, 900}, "Downloading\u2026 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Updates& updates = driver();
        updates.downloadStarted();
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            if (c.lengths[i] != 0) updates.downloadExpectedLength(c.lengths[i]);
            updates.downloadReceived(c.pieces[i]);
        }
        EXPECT_EQ(updates.statusTitle(), c.title);
    }

    // A second download is not measured against the first one's length.
    Updates& again = driver();
    again.downloadStarted();
    again.downloadExpectedLength(100);
    again.downloadReceived(100);
    again.downloadStarted();
    again.downloadReceived(50);
    EXPECT_EQ(again.statusTitle(), "Downloading\u2026 0%");
}

TEST_F(UpdatesTest, ADismissalKeepsAnOutcomeAndAWaitingUpdateAndIdlesTheRest) {
    using Step = std::function<void(Updates&, Answers&)>;
    struct Case {
        const char* name;
        Step reach;
        bool stays;
    };
    const Case cases[] = {
        {"available with its answer",
         [](Updates& u, Answers& a) { u.updateFound("2.0", UpdateStage::notDownloaded, a.reply()); }, true},
        {"failed", [](Updates& u, Answers& a) { u.updaterFailed("Offline", a.acknowledgement()); }, true},
        {"up to date", [](Updates& u, Answers& a) { u.updateNotFound("", a.acknowledgement()); }, true},
        {"checking", [](Updates& u, Answers&) { u.userCheckStarted(); }, false},
        {"downloading",
         [](Updates& u, Answers&) {
             u.downloadStarted();
             u.downloadExpectedLength(10);
             u.downloadReceived(5);
         },
         false},
        {"installing", [](Updates& u, Answers&) { u.installing(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Updates& updates = driver();
        c.reach(updates, answers);
        const Phase before = updates.phase();
        updates.dismissed();
        EXPECT_EQ(updates.phase(), c.stays ? before : Phase(Updates::Idle{}));
    }

    // The install wish ends with the process: a later update waits again.
    Updates& updates = driver();
    updates.updateFound("2.0", UpdateStage::notDownloaded, answers.reply());
    updates.install();
    updates.dismissed();
    EXPECT_EQ(updates.phase(), Phase(Updates::Idle{}));
    updates.updateFound("2.0", UpdateStage::downloaded, answers.reply());
    EXPECT_EQ(updates.phase(), Phase(Updates::Available{"2.0"}));
}

TEST_F(UpdatesTest, WithoutAnUpdaterNothingIsLookedFor) {
    struct Case {
        const char* name;
        const char* feed;
        bool framework;
        const char* startError;
        const char* title;
        std::string note;
    };
    const std::string published = std::string("New versions are published at ") + helpAddress();
    const Case cases[] = {
        {"no feed", "", true, nullptr, "Updates are off in this build", published},
        {"no framework", feed, false, nullptr, "Updates are off in this build", published},
        {"a framework that fails to start", feed, true, "no signing key", "The update didn't work",
         "Updates are off: no signing key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = std::make_shared<FakeUpdateFramework::Script>();
        if (c.startError) script->startError = c.startError;
        Updates updates(c.feed, c.framework ? FakeUpdateFramework::factory(script) : UpdateFramework::Factory{});
        EXPECT_FALSE(updates.hasUpdater());
        EXPECT_FALSE(updates.canCheck());
        updates.check();
        EXPECT_EQ(script->checks, 0);
        EXPECT_EQ(updates.statusTitle(), c.title);
        EXPECT_EQ(updates.statusNote(), c.note);
    }
}

TEST_F(UpdatesTest, TheFeedIsTheBuildsWhateverTheEnvironmentSays) {
    ::setenv("VESK_FEED_URL", "https://elsewhere.invalid/feed.xml", 1);
    EXPECT_EQ(driver().feedAddress(), feed);
    EXPECT_EQ(Updates("", FakeUpdateFramework::factory(script)).feedAddress(), std::nullopt);
    const Updates updates(updateFeed(), {});
    EXPECT_EQ(updates.feedAddress(), std::nullopt); // this build has none
    EXPECT_FALSE(updates.hasUpdater());
    ::unsetenv("VESK_FEED_URL");
}

TEST_F(UpdatesTest, TheCheckHookChecksAtTwoAndForAnInstallAtNineAndLogsTheOutcome) {
    script->onCheck = [this](UpdateDriverRoles& framework) {
        framework.updateFound("2.0", UpdateStage::notDownloaded, answers.reply());
    };
    struct Record {
        double at;
        std::string message;
    };
    // The second check answers the update the first found, so the outcome
    // at 12 s tells whether it ran.
    struct Case {
        const char* value;
        std::vector<Record> records;
    };
    const std::string ready = "Mulvo 2.0 is ready";
    const Case cases[] = {
        {"", {{12, "update check: " + ready + " \u00b7 " + restarts}}},
        {"yes", {{12, "update check: " + ready + " \u00b7 " + restarts}}},
        {"install",
         {{9, "before install: " + ready}, {12, "update check: Downloading\u2026 0% \u00b7 " + std::string(onceADay)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        script->checks = 0;
        LogCapture logs;
        ManualClock clock;
        Updates& updates = driver();
        scheduleUpdateCheck({{"MULVO_CHECK_UPDATES", c.value}}, clock, updates);
        std::vector<int> checks;
        std::vector<Record> records;
        for (const double at : {1.9, 2.0, 8.9, 9.0, 12.0}) {
            clock.advance(Seconds(at) - clock.monotonic().time_since_epoch());
            checks.push_back(script->checks);
            const std::vector<LogCapture::Line> lines = logs.lines();
            for (std::size_t i = records.size(); i < lines.size(); ++i) {
                const LogCapture::Line& line = lines[i];
                EXPECT_EQ(line.level, LogLevel::normal);
                EXPECT_EQ(line.category, "app");
                records.push_back({at, line.message});
            }
        }
        EXPECT_EQ(checks, (std::vector<int>{0, 1, 1, 1, 1})); // after 1.9, 2, 8.9, 9 and 12 s
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].at, c.records[i].at);
            EXPECT_EQ(records[i].message, c.records[i].message);
        }
        EXPECT_EQ(clock.pendingCount(), 0u);
    }

    ManualClock clock;
    scheduleUpdateCheck({{"MULVO_CHECK_UPDATE", "install"}}, clock, driver());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

} // namespace
} // namespace mulvo::test
