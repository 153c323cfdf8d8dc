#include <gtest/gtest.h>

#include "store/ClipLog.h"
#include "store/HistoryKey.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"
#include "support/ManualClock.h"
#include "support/MemoryDefaults.h"
#include "support/TempFolder.h"
#include "ui/kit/SecretChip.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

using Tone = kit::Chip::Tone;
using kit::SecretChip::chip;

class SecretChipTest : public testing::Test {
protected:
    static Clip secret() {
        Clip clip;
        clip.id = Uuid::random();
        clip.secretKind = "GitHub token";
        return clip;
    }
    static Clip::Reading reader(const char* name, bool ignoredMarker) {
        return {AppRef{name, std::nullopt}, Date{}, ignoredMarker};
    }

    TempFolder folder;
    MemoryDefaults defaults;
    Preferences preferences{defaults};
    ManualClock clock;
    FakePasteboard board;
    FakeWorkspace workspace;
    SealKey key = HistoryKey::random();
    ClipLog log{folder.path() / "history.sealed", key};
    Watcher watcher{{board, workspace, clock, clock}, log, preferences};
};

TEST_F(SecretChipTest, TheFirstRuleThatAppliesDecides) {
    Clip onBoard = secret();
    onBoard.pastes = 3;
    watcher.preview(onBoard, 60);

    Clip overheard = onBoard;
    overheard.readers = {reader("Calm", false), reader("Slack", true), reader("Zoom", true), reader("Mail", true)};
    Clip honoured = secret();
    honoured.readers = {reader("Calm", false)};
    Clip overheardCopy;
    overheardCopy.readers = {reader("Slack", true)};
    Clip pasted = secret();
    pasted.pastes = 1;
    Clip wiped = secret();
    wiped.cleared = true;
    Clip pinned;
    pinned.pinned = true;
    Clip pinnedSecret = secret();
    pinnedSecret.pinned = true;

    const struct {
        const char* what;
        Clip clip;
        std::optional<kit::Chip::Label> expected;
    } cases[] = {
        {"overheard wins over on the clipboard", overheard, {{"Overheard by Slack and 2 more", Tone::warn}}},
        {"an ordinary copy overheard", overheardCopy, {{"Overheard by Slack", Tone::warn}}},
        {"readers that looked away never count", honoured, {{"Hushed", Tone::quiet}}},
        {"on the clipboard wins over pasted", onBoard, {{"On the clipboard now", Tone::accent}}},
        {"pasted", pasted, {{"Pasted", Tone::accent}}},
        {"wiped", wiped, {{"Wiped", Tone::quiet}}},
        {"hushed", secret(), {{"Hushed", Tone::quiet}}},
        {"an ordinary copy", Clip{}, std::nullopt},
        {"a pinned copy", pinned, {{"Pinned", Tone::accent}}},
        {"a pinned secret tells its state", pinnedSecret, {{"Hushed", Tone::quiet}}},
    };
    for (const auto& c : cases) EXPECT_EQ(chip(c.clip, watcher), c.expected) << c.what;
}

// Nothing records whether a paste passed the password, so the setting of now
// must not reword a paste made before it was turned on.
TEST_F(SecretChipTest, APasteReadsTheSameWhateverThePasswordSetting) {
    Clip pasted = secret();
    pasted.pastes = 1;
    preferences.set(Settings::askToShow, false);
    EXPECT_EQ(chip(pasted, watcher), (kit::Chip::Label{"Pasted", Tone::accent}));
    preferences.set(Settings::askToShow, true);
    EXPECT_EQ(chip(pasted, watcher), (kit::Chip::Label{"Pasted", Tone::accent}));
}

} // namespace
} // namespace mulvo::test
