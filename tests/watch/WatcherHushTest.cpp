/*
 * Tests how the watcher hushes a copied secret: it rewrites the clipboard with a concealed marker
 * on the first item, publishes a notice of it, and wipes the clipboard after a delay, after a
 * paste, or on request. Every test runs on the fixture's fakes. The fake pasteboard counts writes
 * and clears, and ticking the manual clock drives both polls and timers. The watcher's ledger ties
 * change counts to clips and tells its own writes apart from other programs' copies. Many cases
 * check that a wipe or rewrite meant for one secret never touches a later, unrelated copy.
 */
#include <filesystem>

#include "watch/WatcherFixture.h"

namespace mulvo {
namespace {

class WatcherHush : public test::WatcherTest {
protected:
    // Copies a secret from an editor and gives its clip as recorded.
    Clip copySecret(const std::string& around = "") {
        // The editor comes to the front first, so the notice and the clip name it as the source.
        workspace.bringForward("Editor", "org.example.Editor");
        // Padding both sides with around gives calls with different arguments different text, even
        // though the token always uses the default seed.
        copyText(around + " " + test::fakeToken() + " " + around);
        return top();
    }
    // True only when the first item carries the concealed marker with empty data; a missing marker
    // or a marker with any payload gives false.
    bool firstItemConcealed() const {
        return !board.contents.empty() && board.contents.front().data(Marker::concealed) &&
               board.contents.front().data(Marker::concealed)->empty();
    }
};

TEST_F(WatcherHush, ASecretIsRewrittenWithTheConcealedMarkerOnItsFirstItem) {
    // Each scope preference gets a fresh token, 'y' then 'x', so the second pass is a new secret
    // rather than the first one again.
    for (bool hereOnly : {false, true}) {
        preferences.setThisMacOnly(hereOnly);
        const std::string token = test::fakeToken(hereOnly ? 'x' : 'y');
        board.copy({PasteboardItem{{{"text/plain", token}, {"text/html", "<b>" + token + "</b>"}}},
                    PasteboardItem{{{"text/plain", "second"}}}});
        // copied is the other program's count; the poll in tick() rewrites the board, which moves
        // board.count on by one more.
        const std::int64_t copied = board.count;
        tick();
        ASSERT_EQ(board.contents.size(), 2u);
        // The first item keeps its text and html entries and gains the marker: two plus one gives
        // three.
        EXPECT_EQ(board.contents[0].entries.size(), 3u);
        EXPECT_EQ(board.data("text/html"), "<b>" + token + "</b>");
        EXPECT_TRUE(firstItemConcealed());
        EXPECT_FALSE(board.contents[1].has(Marker::concealed));
        for (const auto& item : board.contents) {
            EXPECT_FALSE(item.has(Marker::mulvo));
            EXPECT_FALSE(item.has(Marker::transient));
        }
        EXPECT_EQ(board.lastScope(), hereOnly ? PasteboardScope::currentHostOnly : PasteboardScope::everywhere);
        // Both counts lead to the clip; the rewrite is not taken for a copy.
        EXPECT_EQ(watcher.ledger().clipAt(copied), top().id);
        EXPECT_EQ(watcher.ledger().clipAt(board.count), top().id);
        // Only the count from before the rewrite held the secret, and only the rewrite's count is
        // the watcher's own.
        EXPECT_TRUE(watcher.ledger().heldSecret(copied));
        EXPECT_TRUE(watcher.ledger().isOwn(board.count));
        const std::size_t before = recorded();
        // The next poll meets the rewrite's count and records nothing new.
        tick(1);
        EXPECT_EQ(recorded(), before);
    }
}

TEST_F(WatcherHush, AnAlreadyConcealedCopyIsRewrittenOnlyToKeepItOnThisComputer) {
    const std::string token = test::fakeToken();
    std::vector<HiddenNotice> published;
    QObject::connect(&watcher, &Watcher::noticePublished,
                     [&](const HiddenNotice& notice) { published.push_back(notice); });
    preferences.setThisMacOnly(false);
    // With the scope set to everywhere, a copy that is already concealed needs no rewrite: no
    // writes, yet a notice with a wipe time.
    copy({{"text/plain", token}, {std::string(Marker::concealed), ""}});
    EXPECT_EQ(board.writes, 0);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].changeCount, board.count);
    ASSERT_TRUE(watcher.hidden()->clearsAt);

    preferences.setThisMacOnly(true);
    // Narrowing the scope to this host takes one rewrite, and the notice moves to that rewrite's
    // count.
    copy({{"text/plain", token + "2"}, {std::string(Marker::concealed), ""}});
    EXPECT_EQ(board.writes, 1);
    EXPECT_EQ(board.lastScope(), PasteboardScope::currentHostOnly);
    EXPECT_EQ(watcher.hidden()->changeCount, board.count);
}

TEST_F(WatcherHush, SlowLoadsTakeACopyOnceReadAndHushOnlyWhileItIsStillOnTheClipboard) {
    board.slowLoads = true;
    // Replaced before its data came: never taken.
    board.copy(test::text("first " + test::fakeToken('f')));
    // The second copy lands before finishLoads, so the first copy's data arrives for a count that
    // is no longer current.
    tick();
    board.copy(test::text("a plain line"));
    tick();
    board.finishLoads();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(top().text, "a plain line");
    // The copy is taken with what the watcher reads; the rest only to hush.
    ASSERT_GE(board.loadedTypes.size(), 2u);
    // A non-empty type list means the load for the plain line fetched only the types the watcher
    // reads.
    EXPECT_FALSE(board.loadedTypes.back().empty());

    // A secret recorded, then replaced while the rest of its types loaded: no rewrite, no notice.
    board.copy(test::text("second " + test::fakeToken('s')));
    tick();
    board.finishLoads(); // the read
    ASSERT_EQ(recorded(), 2u);
    EXPECT_TRUE(top().isSecret());
    EXPECT_TRUE(board.loadedTypes.back().empty()); // every type, for the rewrite
    board.copy(test::text("another plain line"));
    board.finishLoads(); // the hush's load, for a count no longer current
    // The clipboard moved on before every type arrived, so the rewrite is dropped and no notice is
    // left up.
    EXPECT_EQ(board.writes, 0);
    EXPECT_FALSE(watcher.hidden());

    // Left alone, the secret is hushed once every type has come.
    board.copy(test::text("third " + test::fakeToken('t')));
    tick();
    // The first finishLoads completes the read that records the secret, and the second completes
    // the load of every type; only then does the rewrite happen, taking writes from 0 to 1.
    board.finishLoads();
    EXPECT_EQ(board.writes, 0);
    board.finishLoads();
    EXPECT_EQ(board.writes, 1);
    EXPECT_TRUE(firstItemConcealed());
    ASSERT_TRUE(watcher.hidden());
    EXPECT_EQ(watcher.hidden()->changeCount, board.count);
}

TEST_F(WatcherHush, TheNoticeAndTheTimedWipe) {
    int notified = 0;
    int published = 0;
    QObject::connect(&watcher, &Watcher::hiddenChanged, [&] { ++notified; });
    QObject::connect(&watcher, &Watcher::noticePublished, [&] { ++published; });
    const Clip clip = copySecret();
    ASSERT_TRUE(watcher.hidden());
    const HiddenNotice notice = *watcher.hidden();
    EXPECT_EQ(notice.clipID, clip.id);
    EXPECT_EQ(notice.kind, clip.secretKind);
    EXPECT_EQ(notice.source, "Editor");
    EXPECT_FALSE(notice.putBack);
    // The timed wipe is due sixty seconds after the clip's date.
    EXPECT_EQ(notice.clearsAt, clip.date + Seconds(60));
    EXPECT_EQ(notified, 1);

    // 59.5 seconds after the poll the wipe is still half a second short; one more second passes
    // the 60-second mark.
    tick(59.5);
    EXPECT_FALSE(board.contents.empty());
    tick(1);
    EXPECT_TRUE(board.contents.empty());
    EXPECT_TRUE(top().cleared);
    EXPECT_FALSE(watcher.hidden());
    // hiddenChanged fires once when the notice appears and once when the wipe removes it.
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(published, 1) << "dropping the notice publishes nothing";
    // The wipe is the program's own change.
    const std::size_t before = recorded();
    // The wipe's change count is the watcher's own, so a later poll records nothing.
    tick(1);
    EXPECT_EQ(recorded(), before);
}

// Another program keeps the clipboard: neither the hush nor the wipe is taken
// for done, and the notice stays to say so.
TEST_F(WatcherHush, AClipboardThatRefusesTheHushOrTheWipeKeepsTheNoticeAndSaysSo) {
    board.refuseWrites = true;
    const Clip refused = copySecret();
    const std::int64_t copied = board.count;
    EXPECT_FALSE(firstItemConcealed());
    ASSERT_TRUE(watcher.hidden());
    EXPECT_EQ(watcher.hidden()->clipID, refused.id);
    // clipboardUnchanged marks a notice whose rewrite the clipboard refused; the copy's count
    // therefore never becomes the watcher's own.
    EXPECT_TRUE(watcher.hidden()->clipboardUnchanged);
    EXPECT_FALSE(watcher.ledger().isOwn(copied));
    EXPECT_TRUE(watcher.hushedOnClipboard()) << "the paste guard still holds the secret back";
    const std::size_t before = recorded();
    // The unconcealed secret is still on the board, yet another poll does not record it a second
    // time.
    tick(1);
    EXPECT_EQ(recorded(), before);

    board.refuseWrites = false;
    const Clip hushed = copySecret("again");
    EXPECT_TRUE(firstItemConcealed());
    EXPECT_FALSE(watcher.hidden()->clipboardUnchanged);
    board.refuseWrites = true;
    // Writes are refused again before the 60-second deadline, so the timed wipe fails: the board
    // stays concealed, the clip is not marked cleared, and the notice drops its wipe time.
    tick(61);
    EXPECT_TRUE(firstItemConcealed());
    EXPECT_FALSE(top().cleared);
    ASSERT_TRUE(watcher.hidden());
    EXPECT_EQ(watcher.hidden()->clipID, hushed.id);
    EXPECT_TRUE(watcher.hidden()->clipboardUnchanged);
    EXPECT_FALSE(watcher.hidden()->clearsAt);
    // Wipe now meets the same refusal.
    watcher.clearNow();
    // The notice stays because clearing failed.
    EXPECT_TRUE(watcher.hidden());
    EXPECT_FALSE(top().cleared);
}

TEST_F(WatcherHush, ALaterCopyDropsTheNoticeAndTheTimedWipeSparesIt) {
    const Clip secret = copySecret();
    EXPECT_TRUE(watcher.hushedOnClipboard());
    tick(10);
    copyText("something else");
    EXPECT_FALSE(watcher.hushedOnClipboard());
    EXPECT_FALSE(watcher.hidden()) << "nothing may say the secret is still on the clipboard";
    // Now 70.1 seconds have passed since the secret was copied, well past its 60-second deadline,
    // but the later copy is untouched.
    tick(60);
    EXPECT_EQ(board.string(), "something else");
    EXPECT_FALSE(watcher.hidden());
    // Index 1, because the later copy sits at the front of the log.
    EXPECT_FALSE(log.clips()[1].cleared);
    EXPECT_EQ(log.clips()[1].id, secret.id);
}

TEST_F(WatcherHush, WipeNeverArmsNothingAndCancelsThePendingWipe) {
    copySecret();
    preferences.setClearAfter(0);
    // The second secret comes after clearAfter is set to 0, so its notice carries no wipe time and
    // the first secret's timer no longer fires.
    copyText(test::fakeToken('q'));
    EXPECT_FALSE(watcher.hidden()->clearsAt);
    tick(3600);
    EXPECT_TRUE(firstItemConcealed());
    EXPECT_TRUE(watcher.hidden());
}

TEST_F(WatcherHush, WipeAfterPaste) {
    struct Case {
        const char* name;
        bool pasteOnce;
        bool clipOnce;
        bool wiped;
    };
    // A paste wipes when either the paste-once preference or the clip's own once flag is set; with
    // neither, the board survives.
    const std::vector<Case> cases = {
        {"neither", false, false, false},
        {"preference", true, false, true},
        {"clip marked once", false, true, true},
    };
    for (const Case& c : cases) {
        preferences.setPasteOnce(c.pasteOnce);
        const Clip clip = copySecret(c.name);
        // The once flag is set per clip, on the clip each pass has just copied.
        watcher.setOnce(clip.id, c.clipOnce);
        watcher.pasted();
        // The wipe after pasted() falls between 0.55 and 0.65 seconds; the two ticks straddle that
        // window.
        tick(0.55);
        EXPECT_FALSE(board.contents.empty()) << c.name;
        tick(0.1);
        EXPECT_EQ(board.contents.empty(), c.wiped) << c.name;
        EXPECT_EQ(!watcher.hidden(), c.wiped) << c.name;
    }
}

TEST_F(WatcherHush, TheOnceFlagOfADeletedClipCountsAsOff) {
    const Clip clip = copySecret();
    watcher.setOnce(clip.id, true);
    // With the clip gone, its once flag counts as off and the paste wipes nothing.
    log.remove(clip.id);
    watcher.pasted();
    tick(1);
    EXPECT_FALSE(board.contents.empty());
}

TEST_F(WatcherHush, MarkingAClipThatIsGoneChangesNothing) {
    const Clip clip = copySecret();
    log.remove(clip.id);
    // Ten seconds and a flush let the removal be saved; deleting the file afterwards shows whether
    // any later save happens.
    tick(10);
    log.flush();
    std::filesystem::remove(log.url());
    const std::int64_t revision = watcher.revision();
    // Marking a removed clip must neither bump the revision nor write the log back to disk.
    watcher.setOnce(clip.id, true);
    tick(10);
    log.flush();
    EXPECT_EQ(watcher.revision(), revision);
    EXPECT_FALSE(std::filesystem::exists(log.url())) << "nothing was saved";
}

TEST_F(WatcherHush, ANewCopyWithinThePasteDelayIsNotWiped) {
    preferences.setPasteOnce(true);
    copySecret();
    watcher.pasted();
    // The new copy lands before any poll, so the paste wipe has to notice the count moved rather
    // than rely on the poll.
    board.copy(test::text("quick"));
    tick(1);
    EXPECT_EQ(board.string(), "quick");
}

// The notice outlives an ordinary copy; the wipes it leads to must not act on that copy.
TEST_F(WatcherHush, WipesAfterThePasteAndStayFiveMinutesSpareALaterCopy) {
    preferences.setPasteOnce(true);
    copySecret();
    copyText("an unrelated copy");

    // The paste follows the unrelated copy, so the paste-once wipe must leave that copy alone.
    watcher.pasted();
    tick(1);
    EXPECT_EQ(board.string(), "an unrelated copy");
    EXPECT_FALSE(log.clips()[1].cleared);

    copySecret(" again ");
    copyText("another unrelated copy");
    // keepLonger arms a five-minute wipe; 301 seconds pass it, yet the later copy survives and no
    // clip is marked cleared.
    watcher.keepLonger();
    tick(301);
    EXPECT_EQ(board.string(), "another unrelated copy");
    EXPECT_FALSE(watcher.hidden());
    for (const Clip& clip : log.clips()) EXPECT_FALSE(clip.cleared);
}

TEST_F(WatcherHush, StayFiveMinutesCountsFromTheClick) {
    const Clip clip = copySecret();
    tick(40);
    watcher.keepLonger();
    const HiddenNotice longer = *watcher.hidden();
    // The five minutes count from the click: clip date plus 40 seconds waited plus 300 gives 340.
    EXPECT_NEAR(secondsSince1970(*longer.clearsAt), secondsSince1970(clip.date) + 340, 1e-3);
    // 299.9 seconds falls just short of the new deadline, and 0.2 more passes it.
    tick(299.9);
    EXPECT_FALSE(board.contents.empty());
    tick(0.2);
    EXPECT_TRUE(board.contents.empty());
    EXPECT_TRUE(top().cleared);
}

// keepLonger arms its wipe even when clearAfter is 0.
TEST_F(WatcherHush, StayFiveMinutesAlsoArmsAWipeWhenWipingIsOff) {
    preferences.setClearAfter(0);
    copySecret();
    watcher.keepLonger();
    tick(300.1);
    EXPECT_TRUE(board.contents.empty());
}

TEST_F(WatcherHush, WipeNowClearsOnlyTheHushedCopy) {
    copySecret();
    watcher.clearNow();
    EXPECT_TRUE(board.contents.empty());
    EXPECT_FALSE(watcher.hidden());
    EXPECT_TRUE(top().cleared);

    // Copied before the poll took the new copy in: the notice is still up.
    const Clip secret = copySecret(" again ");
    // The new copy is not polled yet, so the notice for the secret is still up.
    board.copy(test::text("something else"));
    ASSERT_TRUE(watcher.hidden());
    const int clears = board.clears;
    // clearNow sees that the count moved: it drops the notice and cancels the timed wipe, but
    // leaves the board and the clip as they are.
    watcher.clearNow();
    EXPECT_EQ(board.string(), "something else");
    EXPECT_FALSE(watcher.hidden());
    EXPECT_FALSE(log.find(secret.id)->cleared);
    tick(120);
    EXPECT_EQ(board.clears, clears) << "the timed wipe was cancelled";
    watcher.clearNow(); // no notice: nothing happens
    EXPECT_EQ(board.clears, clears);
}

TEST_F(WatcherHush, PreviewTouchesNothing) {
    copyText("plain");
    const Clip clip = top();
    std::optional<HiddenNotice> shown;
    QObject::connect(&watcher, &Watcher::noticePublished, [&](const HiddenNotice& notice) { shown = notice; });
    // Previewing a plain clip with an offset of 0 publishes a Secret notice whose wipe time equals
    // the clip's date, and writes nothing.
    watcher.preview(clip, 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, "Secret");
    EXPECT_NEAR(secondsSince1970(*shown->clearsAt), secondsSince1970(watcher.hidden()->clearsAt.value()), 0);
    EXPECT_NEAR(secondsSince1970(*shown->clearsAt), secondsSince1970(top().date), 1e-3);
    EXPECT_EQ(board.writes, 0);
    EXPECT_EQ(clock.pendingCount(), 3u);
}

TEST_F(WatcherHush, CopyWithoutKeys) {
    const std::string token = test::fakeToken();
    copyText(token);
    const Clip bare = top();
    // A bare token leaves nothing once cleaned, so cleanText gives nothing and copyClean writes
    // nothing.
    EXPECT_FALSE(watcher.cleanText(bare));
    const int writes = board.writes;
    EXPECT_FALSE(watcher.copyClean(bare));
    EXPECT_EQ(board.writes, writes);

    // The token sits inside a command, so the clip is a secret and gets hushed.
    copyText("curl -H 'Authorization: token " + token + "' https://example.org/api");
    const Clip mixed = top();
    ASSERT_TRUE(watcher.hidden());
    const auto clean = watcher.cleanText(mixed);
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->find(token), std::string::npos);
    EXPECT_TRUE(watcher.copyClean(mixed));
    EXPECT_EQ(board.string(), clean);
    // The cleaned copy carries the watcher's own marker, is shared everywhere, and drops the
    // notice.
    EXPECT_TRUE(board.contents.front().has(Marker::mulvo));
    EXPECT_EQ(board.lastScope(), PasteboardScope::everywhere);
    EXPECT_FALSE(watcher.hidden());
    const std::size_t before = recorded();
    // 120 seconds pass with no wipe and no new record: the cleaned copy arms no timer, and the
    // secret's timer was cancelled.
    tick(120);
    EXPECT_EQ(board.string(), clean) << "no wipe of its own, and the old one was cancelled";
    EXPECT_EQ(recorded(), before);

    Clip plain = mixed;
    plain.secretKind.reset();
    // With the secret kind removed, cleanText has nothing to clean.
    EXPECT_FALSE(watcher.cleanText(plain));
}

} // namespace
} // namespace mulvo
