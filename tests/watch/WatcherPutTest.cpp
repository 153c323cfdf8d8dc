/*
 * Tests how the watcher writes a clip from the history back onto the fake pasteboard. The tests
 * check the types and markers each kind of clip gets, the scope of the write, and how the history
 * entry and the ledger change. Each test first adds clips to the log through clipOf, then calls
 * watcher.put and inspects the board, the log and the ledger. Writes made by put must not come
 * back as fresh copies, so the tests tick the clock afterwards and check that the recorded count
 * stays the same.
 */
#include "watch/WatcherFixture.h"

namespace mulvo {
namespace {

class WatcherPut : public test::WatcherTest {
protected:
    // Fixes the date at 1000 s and returns the log's own stored copy, so that put finds the same
    // entry in the history. A secretKind is what makes put add the concealed and transient markers
    // in the cases below.
    Clip clipOf(ClipKind kind, std::optional<std::string> text, bool secret = false) {
        Clip clip;
        clip.id = Uuid::random();
        clip.date = dateFromSeconds(1000);
        clip.kind = kind;
        clip.text = std::move(text);
        if (secret) clip.secretKind = "GitHub token";
        return *log.add(clip);
    }
    // Returns the single item put wrote; the expectation flags a put that wrote more or fewer than
    // one item.
    const PasteboardItem& only() const {
        EXPECT_EQ(board.contents.size(), 1u);
        return board.contents.front();
    }
    std::vector<std::string> typesOnBoard() { return board.types(); }
};

TEST_F(WatcherPut, EachKindIsWrittenWithItsMarkers) {
    using Types = std::vector<std::string>;
    const std::string own(Marker::mulvo), concealed(Marker::concealed), transient(Marker::transient);
    struct Case {
        const char* name;
        ClipKind kind;
        std::optional<std::string> text;
        bool secret;
        bool hereOnly;
        Types types;
        PasteboardScope scope;
    };
    // The host-only setting narrows the scope only for secret clips: "text" and "files" have it on
    // yet stay everywhere, while "secret link kept here" gets currentHostOnly. A text clip with no
    // text still offers text/plain and the program's marker, and files offer only text/uri-list
    // without that marker.
    const std::vector<Case> cases = {
        {"text", ClipKind::text, "hello", false, true, {"text/plain", own}, PasteboardScope::everywhere},
        {"text without text",
         ClipKind::text,
         std::nullopt,
         false,
         false,
         {"text/plain", own},
         PasteboardScope::everywhere},
        {"link",
         ClipKind::link,
         " https://example.org ",
         false,
         false,
         {"text/plain", "text/uri-list", own},
         PasteboardScope::everywhere},
        {"secret link",
         ClipKind::link,
         "https://u:pw@example.org",
         true,
         false,
         {"text/plain", "text/uri-list", own, concealed, transient},
         PasteboardScope::everywhere},
        {"secret link kept here",
         ClipKind::link,
         "https://u:pw@example.org/2",
         true,
         true,
         {"text/plain", "text/uri-list", own, concealed, transient},
         PasteboardScope::currentHostOnly},
        {"secret text",
         ClipKind::text,
         "key",
         true,
         false,
         {"text/plain", own, concealed, transient},
         PasteboardScope::everywhere},
        {"files", ClipKind::file, "/tmp/a b\n\n/tmp/c\n", false, true, {"text/uri-list"}, PasteboardScope::everywhere},
    };
    for (const Case& c : cases) {
        preferences.setThisMacOnly(c.hereOnly);
        const Clip clip = clipOf(c.kind, c.text, c.secret);
        watcher.put(clip);
        EXPECT_EQ(typesOnBoard(), c.types) << c.name;
        EXPECT_EQ(board.lastScope(), c.scope) << c.name;
        // The string is the clip's text exactly as stored, with the spaces around the link kept;
        // files put no string at all.
        EXPECT_EQ(board.string().value_or(""), c.kind == ClipKind::file ? "" : c.text.value_or("")) << c.name;
    }
    // The board still holds the last case, the files: "/tmp/a b\n\n/tmp/c\n" becomes two paths
    // with the blank line dropped. The link put next clears them, and its uri-list entry is
    // trimmed and ended with CRLF.
    EXPECT_EQ(board.filePaths(), (std::vector<std::string>{"/tmp/a b", "/tmp/c"}));
    watcher.put(clipOf(ClipKind::link, " https://example.org/x\n"));
    EXPECT_EQ(board.filePaths(), std::vector<std::string>{});
    EXPECT_EQ(board.data("text/uri-list"), "https://example.org/x\r\n");
    // Nothing the program wrote is taken for a copy.
    const std::size_t before = recorded();
    // A second of polling leaves the count unchanged, so the watcher does not take its own writes
    // for copies.
    tick(1);
    EXPECT_EQ(recorded(), before);
}

TEST_F(WatcherPut, AnImageIsWrittenAsPng) {
    Clip image;
    image.id = Uuid::random();
    image.kind = ClipKind::image;
    image.image = SharedBytes("png bytes");
    log.add(image);
    watcher.put(image);
    // The stored image bytes go out unchanged under image/png, alongside the program's marker.
    EXPECT_EQ(only().entries.front(), (std::pair<std::string, std::string>{"image/png", "png bytes"}));
    EXPECT_TRUE(only().has(Marker::mulvo));
}

TEST_F(WatcherPut, TheClipMovesToTheTopWithOneMorePaste) {
    const Clip third = clipOf(ClipKind::text, "third");
    clipOf(ClipKind::text, "second");
    const Clip first = clipOf(ClipKind::text, "first");
    // The clips were added third, second, first, so first is on top. Ticking 5 s makes the
    // put-back date differ from the copy date of 1000 s.
    tick(5);
    const int64_t revision = watcher.revision();
    watcher.put(third);
    EXPECT_EQ(top().id, third.id);
    EXPECT_EQ(top().pastes, 1);
    EXPECT_TRUE(top().putBack) << "its date is the put-back's, not the copy's";
    EXPECT_FALSE(log.clips()[1].putBack);
    EXPECT_EQ(secondsSince1970(top().date),
              secondsSince1970(std::chrono::time_point_cast<Date::duration>(clock.now())));
    EXPECT_EQ(watcher.revision(), revision + 1);
    EXPECT_EQ(watcher.ledger().clipAt(board.count), third.id);
    EXPECT_TRUE(watcher.ledger().isOwn(board.count));

    // Putting the top clip again keeps it in place and counts a second paste, and first stays
    // right below it.
    watcher.put(log.clips().front());
    EXPECT_EQ(top().id, third.id);
    EXPECT_EQ(top().pastes, 2);
    EXPECT_EQ(log.clips()[1].id, first.id);

    // A write the clipboard refuses changes nothing.
    board.refuseWrites = true;
    EXPECT_FALSE(watcher.put(first));
    EXPECT_EQ(top().id, third.id);
    EXPECT_EQ(top().pastes, 2);
    EXPECT_EQ(board.string(), "third");
    board.refuseWrites = false;

    // A clip no longer in the history is written but not added back.
    log.remove(first.id);
    // Of the three clips added, one was removed, so the recorded count stays at the two that are
    // left.
    EXPECT_TRUE(watcher.put(first));
    EXPECT_EQ(board.string(), "first");
    EXPECT_EQ(recorded(), 2u);

    // Copied anew in another program, the clip is a copy again.
    copyText("third");
    // A copy of the same text from elsewhere lands on the existing entry: its paste count stays at
    // 2 but it is no longer a put-back.
    EXPECT_EQ(top().pastes, 2);
    EXPECT_FALSE(top().putBack);
}

// The secret is put twice, 50 s apart. Each put publishes a notice flagged as a put-back, and the
// second notice carries the board's current change count. The board still holds the key 109 s
// after the first put, which is 59 s after the second, and it is empty 1.5 s later. This shows
// that the wipe delay is counted from the last put.
TEST_F(WatcherPut, ASecretShowsItsNoticeAgainWithAFreshWipe) {
    const Clip secret = clipOf(ClipKind::text, "the key", true);
    std::vector<HiddenNotice> shown;
    QObject::connect(&watcher, &Watcher::noticePublished, [&](const HiddenNotice& notice) { shown.push_back(notice); });
    watcher.put(secret);
    tick(50);
    watcher.put(secret);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].changeCount, board.count);
    // Told apart from a new copy of the key.
    EXPECT_TRUE(shown[0].putBack);
    EXPECT_TRUE(shown[1].putBack);
    EXPECT_TRUE(watcher.ledger().heldSecret(board.count));
    tick(59);
    EXPECT_EQ(board.string(), "the key") << "the wipe restarted from the full delay";
    tick(1.5);
    EXPECT_TRUE(board.contents.empty());
    EXPECT_FALSE(watcher.hidden());
}

} // namespace
} // namespace mulvo
