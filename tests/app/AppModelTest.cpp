#include "AppModelFixture.h"

#include <fstream>

#include "engine/SecretScanner.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

using Outcome = OwnerAuthAnswer::Outcome;

Clip secretClip(std::optional<std::string> kind = "GitHub token") {
    Clip clip;
    clip.id = Uuid::random();
    clip.text = "placeholder";
    clip.secretKind = std::move(kind);
    clip.masked = "ghp_\u2022\u2022\u2022\u2022";
    return clip;
}

class ClipActions : public AppModelTest {
protected:
    ClipActions() : model(build()) {}

    // Copies, and gives what the callback answered (absent while it waits).
    std::optional<bool> copy(const Clip& clip) {
        auto answer = std::make_shared<std::optional<bool>>();
        model.copy(clip, [answer](bool put) { *answer = put; });
        return *answer;
    }

    AppModel& model;
};

TEST_F(ClipActions, CopyAsksOnlyForAMaskedSecretWhileTheSettingIsOn) {
    struct Case {
        const char* name;
        bool secret;
        bool revealed;
        bool askToShow;
        bool asks;
    };
    for (const Case& c : {Case{"plain text", false, false, true, false}, Case{"revealed", true, true, true, false},
                          Case{"setting off", true, false, false, false}, Case{"masked", true, false, true, true}}) {
        SCOPED_TRACE(c.name);
        Clip clip = c.secret ? secretClip() : Clip{.id = Uuid::random(), .text = "hello"};
        model.preferences().setAskToShow(c.askToShow);
        if (c.revealed) model.ui().reveal(clip.id);
        const int writes = board.writes;
        const std::size_t asked = auth.reasons.size();

        const std::optional<bool> answer = copy(clip);
        if (c.asks) {
            EXPECT_FALSE(answer);
            ASSERT_EQ(auth.reasons.size(), asked + 1);
            EXPECT_EQ(auth.reasons.back(), "use your GitHub token");
            auth.answer(Outcome::refused);
            EXPECT_EQ(board.writes, writes);
        } else {
            EXPECT_EQ(answer, true);
            EXPECT_EQ(auth.reasons.size(), asked);
            EXPECT_EQ(board.writes, writes + 1);
        }
    }
}

TEST_F(ClipActions, ARefusedCopyAnswersFalseAndARevealStaysMasked) {
    const Clip clip = secretClip();
    auto put = std::make_shared<std::optional<bool>>();
    model.copy(clip, [put](bool answer) { *put = answer; });
    auth.answer(Outcome::refused);
    EXPECT_EQ(*put, false);
    EXPECT_EQ(board.writes, 0);

    model.reveal(secretClip(std::nullopt));
    EXPECT_EQ(auth.reasons.back(), "peek at your secret");
    auth.answer(Outcome::refused);
    EXPECT_TRUE(model.ui().revealed().empty());
    EXPECT_TRUE(model.ui().toast() == std::nullopt) << "a refusal stays silent";
}

TEST_F(ClipActions, APassIsHonouredForTwentySecondsFromTheAnswer) {
    const Clip clip = secretClip();
    model.reveal(clip);
    clock.advance(Seconds(5)); // the prompt is up
    auth.answer(Outcome::passed);
    EXPECT_TRUE(model.ui().revealed().contains(clip.id));

    clock.advance(Seconds(19.9));
    EXPECT_EQ(copy(secretClip()), true);
    EXPECT_EQ(auth.reasons.size(), 1u);

    clock.advance(Seconds(0.1));
    EXPECT_FALSE(copy(secretClip()));
    EXPECT_EQ(auth.reasons.size(), 2u);
    // A refusal starts no new grace.
    auth.answer(Outcome::refused);
    EXPECT_FALSE(copy(secretClip()));
    EXPECT_EQ(auth.reasons.size(), 3u);
}

TEST_F(ClipActions, ARefusalNeitherEndsNorExtendsAPass) {
    model.reveal(secretClip()); // two prompts at once
    model.reveal(secretClip());
    clock.advance(Seconds(1));
    auth.answer(Outcome::passed);
    clock.advance(Seconds(1));
    auth.answer(Outcome::refused);
    clock.advance(Seconds(18.9));
    model.reveal(secretClip());
    EXPECT_EQ(auth.pending(), 0u);
    clock.advance(Seconds(0.1));
    model.reveal(secretClip());
    EXPECT_EQ(auth.pending(), 1u);
}

TEST_F(ClipActions, SettingTheWallClockBackDoesNotStretchTheGrace) {
    model.reveal(secretClip());
    auth.answer(Outcome::passed);
    clock.setWallClock(clock.now() - std::chrono::hours(24));
    clock.advance(Seconds(20));
    model.reveal(secretClip());
    EXPECT_EQ(auth.reasons.size(), 2u);
}

TEST_F(ClipActions, AGateThatCannotAskFailsClosedAndSaysSo) {
    const Clip clip = secretClip();
    EXPECT_FALSE(copy(clip));
    auth.answer(Outcome::unavailable, "no authentication agent");
    EXPECT_EQ(board.writes, 0);
    EXPECT_EQ(model.ui().toast(), "Couldn't ask for your password");
    const auto lines = logs.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, LogLevel::error);
    EXPECT_NE(lines.back().message.find("no authentication agent"), std::string::npos);
    // No pass was recorded: the next copy asks again.
    EXPECT_FALSE(copy(clip));
    EXPECT_EQ(auth.reasons.size(), 2u);
}

TEST_F(ClipActions, NoPasswordDialogIsSaidLongEnoughToRead) {
    model.reveal(secretClip());
    auth.answer(Outcome::noAgent, "polkit found no authentication agent");
    EXPECT_TRUE(model.ui().revealed().empty());
    EXPECT_EQ(model.ui().toast(), "No password dialog is running on this desktop: start your desktop's polkit agent.");
    // Still up well past a passing toast's time, gone after the reading time.
    clock.advance(UIState::toastTime * 2);
    EXPECT_TRUE(model.ui().toast());
    clock.advance(UIState::readingTime);
    EXPECT_FALSE(model.ui().toast());
}

TEST_F(ClipActions, CheckStartsNoGrace) {
    Gate gate(auth, clock);
    gate.check("peek at your secret", [](const Gate::Answer&) {});
    auth.answer(Outcome::passed);
    gate.checkRecent("peek at your secret", [](const Gate::Answer&) {});
    EXPECT_EQ(auth.pending(), 1u);
}

TEST_F(ClipActions, RemoveDropsTheClipAndItsRevealedId) {
    model.preferences().setAskToShow(false);
    const Clip clip = *model.log().add(secretClip());
    model.reveal(clip);
    ASSERT_TRUE(model.ui().revealed().contains(clip.id));
    model.togglePin(clip);
    EXPECT_TRUE(model.log().find(clip.id)->pinned);
    model.remove(clip);
    EXPECT_EQ(model.log().find(clip.id), nullptr);
    EXPECT_TRUE(model.ui().revealed().empty());
}

TEST_F(ClipActions, RemoveTakesTheHistorysOwnRecord) {
    model.preferences().setAskToShow(false);
    Clip first = secretClip(), second = secretClip();
    first.text = "first";
    second.text = "second";
    const Clip older = *model.log().add(first);
    const Clip newer = *model.log().add(second);
    model.reveal(older);
    model.reveal(newer);
    // The record itself: once erased, the older clip moves into its place.
    model.remove(*model.log().find(newer.id));
    EXPECT_EQ(model.log().find(newer.id), nullptr);
    EXPECT_NE(model.log().find(older.id), nullptr);
    EXPECT_EQ(model.ui().revealed(), std::set<Uuid>{older.id});
}

TEST_F(AppModelTest, TheDetectorFindsTheFirstSecretOnlyWithRules) {
    const std::string token = "ghp_" + std::string("aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5");
    AppModel& withRules = build();
    ASSERT_NE(withRules.scanner(), nullptr);
    const auto found = withRules.detector()("export GITHUB_TOKEN=" + token);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, token);
    EXPECT_FALSE(withRules.detector()("ls -la"));
    EXPECT_EQ(withRules.checkPath(), folder.path() / "bin" / "mulvo-check");
    EXPECT_EQ(withRules.storage().shellBackups(), dataFolder() / "Backups" / "Shell");

    AppModel& withoutRules = build({}, folder.path() / "nowhere");
    EXPECT_FALSE(withoutRules.detector()("export GITHUB_TOKEN=" + token));
    EXPECT_FALSE(withoutRules.historyScanner().detector()("export GITHUB_TOKEN=" + token));
}

TEST_F(AppModelTest, HistoryScannerAndShellHooksFollowTheModelsEnvironment) {
    const std::string github = "ghp_" + std::string("aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3zA5");
    const std::string aws = "AKIAQ3EGUKWZ7N4XPL2M";
    const std::filesystem::path home = folder.path() / "home";
    HistoryScanner::Detector detector;
    {
        AppModel& model = build({{"HOME", home.string()}, {"ZDOTDIR", "/z"}});
        const HistoryScanner& scanner = model.historyScanner();
        EXPECT_EQ(scanner.home(), home);
        EXPECT_EQ(scanner.environment().at("ZDOTDIR"), "/z");
        const ShellHooks& hooks = model.shellHooks();
        EXPECT_EQ(hooks.home(), home);
        EXPECT_EQ(hooks.checkPath(), (folder.path() / "bin" / "mulvo-check").string());
        EXPECT_EQ(hooks.backups(), dataFolder() / "Backups" / "Shell");
        EXPECT_EQ(hooks.rcFiles(Shell::zsh).front(), std::filesystem::path("/z/.zshrc"));
        detector = scanner.detector();
        models.clear();
    }
    // The model is gone; a scan still running on a worker keeps its rules.
    const auto found = detector("curl -u " + github + " && aws " + aws);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, github);
    EXPECT_EQ(found->others, std::vector<std::string>{aws});

    std::filesystem::create_directories(home);
    std::ofstream(home / ".bash_history") << "ls\ncurl -u " << github << " && aws " << aws << "\n";
    const std::vector<HistoryFileReport> reports = HistoryScanner(home, {}, detector).scan();
    ASSERT_EQ(reports.size(), 1U);
    ASSERT_EQ(reports[0].findings.size(), 1U);
    const std::string& preview = reports[0].findings[0].preview;
    EXPECT_EQ(preview.find(aws), std::string::npos) << preview;
    EXPECT_EQ(preview.find(github), std::string::npos) << preview;
}

TEST_F(AppModelTest, MissingRulesAreLoggedAndCopiesAreStillRecorded) {
    AppModel& model = build({}, folder.path() / "nowhere");
    EXPECT_EQ(model.scanner(), nullptr);
    const auto lines = logs.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_EQ(lines[0].message, "rules.json is missing: secrets won't be found");

    model.watcher().start();
    board.copy({{std::string(PasteboardType::plainText), "ghp_" + std::string(36, 'x')}});
    clock.advance(Seconds(0.1));
    ASSERT_EQ(model.log().clips().size(), 1u);
    EXPECT_FALSE(model.log().clips()[0].isSecret());
}

} // namespace
} // namespace mulvo::test
