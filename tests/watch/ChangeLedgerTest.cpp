/*
 * Tests the ledger that maps clipboard change counts to clips, own writes, secret marks and writer
 * reports. The first test records one count of each kind and checks every query against a table.
 * The second fills the ledger to 400 clip-holding counts and checks that the next recorded copy
 * prunes every per-count record older than the newest 200 clips.
 */
#include <gtest/gtest.h>

#include "watch/ChangeLedger.h"

namespace mulvo {
namespace {

// A fixed instant for markSecret, so no result depends on the clock.
const Date noon{std::chrono::seconds(1'700'000'000)};

TEST(ChangeLedger, AnswersForEachKindOfCount) {
    ChangeLedger ledger;
    const Uuid plain = Uuid::random();
    const Uuid secret = Uuid::random();
    // Counts 1 and 2 are copies from others, and 3 is an own rewrite of the secret clip. Count 4
    // is an own write with no clip, 5 has only writer reports, and 6 is never touched.
    ledger.recorded(1, plain);
    ledger.recorded(2, secret);
    ledger.markSecret(2, noon);
    ledger.wroteOwn(3, secret); // the concealed rewrite
    ledger.markSecret(3, noon);
    ledger.wroteOwn(4); // a wipe
    // Setting a writer does not make count 5 hold a clip.
    ledger.setWriter(5, AppRef{"early", std::nullopt});
    ledger.setWriter(5, AppRef{"Editor", "org.example.Editor"});

    struct Case {
        std::int64_t count;
        std::optional<Uuid> clip;
        bool own;
        bool secretHeld;
        std::optional<Uuid> othersCopy;
        std::optional<Uuid> secretClip;
    };
    // Count 3 holds the secret as an own write, so othersCopyAt is empty for it while clipAt and
    // secretAt still give the clip.
    const std::vector<Case> cases = {
        {1, plain, false, false, plain, std::nullopt},
        {2, secret, false, true, secret, secret},
        {3, secret, true, true, std::nullopt, secret},
        {4, std::nullopt, true, false, std::nullopt, std::nullopt},
        {5, std::nullopt, false, false, std::nullopt, std::nullopt},
        {6, std::nullopt, false, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ledger.clipAt(c.count), c.clip);
        EXPECT_EQ(ledger.isOwn(c.count), c.own);
        EXPECT_EQ(ledger.heldSecret(c.count), c.secretHeld);
        EXPECT_EQ(ledger.othersCopyAt(c.count), c.othersCopy);
        EXPECT_EQ(ledger.secretAt(c.count), c.secretClip);
    }
    EXPECT_EQ(ledger.writer(5), (AppRef{"Editor", "org.example.Editor"})) << "a later report replaces the earlier";
    // Count 1 was recorded without a writer report.
    EXPECT_FALSE(ledger.writer(1));
}

// 380 plain copies with writer reports, then 10 secrets each with its own
// rewrite: 400 counts hold a clip. The 401st recorded copy keeps the newest 200.
TEST(ChangeLedger, TheCopyThatReaches401CountsCutsEveryPartToTheNewest200) {
    ChangeLedger ledger;
    std::int64_t count = 0;
    // Counts 1 to 380 each get a writer report before the copy is recorded.
    for (int i = 0; i < 380; ++i) {
        ledger.setWriter(++count, AppRef{"w", std::nullopt});
        ledger.recorded(count, Uuid::random());
    }
    // Each secret takes two counts, its copy and its own rewrite of the same clip, both marked
    // secret. Together they fill counts 381 to 400.
    for (int i = 0; i < 10; ++i) {
        const Uuid clip = Uuid::random();
        ledger.recorded(++count, clip);
        ledger.markSecret(count, noon);
        ledger.wroteOwn(++count, clip);
        ledger.markSecret(count, noon);
    }
    ASSERT_EQ(count, 400);
    // Count 401 holds no clip, so the clip total stays at 400 and nothing is cut.
    ledger.wroteOwn(count + 1); // a wipe holds no clip
    EXPECT_TRUE(ledger.clipAt(1)) << "400 clips: not cut yet";

    // A report far ahead of any recorded count is pruned by the cut as well.
    const std::int64_t strayWriter = count + 1000; // a report for a count never recorded
    ledger.setWriter(strayWriter, AppRef{"early report", std::nullopt});
    ledger.recorded(count + 2, Uuid::random());

    const std::int64_t newest = count + 2;
    // After count 402 there are 401 clips. The newest 200 are count 402 plus the 199 counts from
    // 400 down to 202, so 202 is the lowest kept.
    const std::int64_t lowest = 202; // counts 202..400 and 402 hold clips
    for (std::int64_t c = 1; c <= newest; ++c) {
        SCOPED_TRACE(c);
        // Count 401 lies above the boundary but never held a clip. Below the boundary, own, secret
        // and writer entries must be gone too.
        const bool kept = c >= lowest && c != count + 1;
        EXPECT_EQ(ledger.clipAt(c).has_value(), kept);
        if (!kept) {
            EXPECT_FALSE(ledger.isOwn(c));
            EXPECT_FALSE(ledger.heldSecret(c));
            EXPECT_FALSE(ledger.writer(c));
        }
    }
    // The writer report at 202 survives, so writer reports are cut at the same boundary as clips.
    EXPECT_TRUE(ledger.writer(lowest));
    EXPECT_TRUE(ledger.isOwn(count));
    EXPECT_TRUE(ledger.heldSecret(count - 1));
    EXPECT_FALSE(ledger.writer(strayWriter));
}

} // namespace
} // namespace mulvo
