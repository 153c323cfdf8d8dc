/*
 * Tests how the watcher links clipboard log events, reports of which process wrote or read a given
 * change count, to the clips it recorded. A writer report names or renames a clip's source and its
 * notice, whether it arrives before or after the poll. A read of a secret adds one reading per
 * app, noting whether that app asked for the data itself despite the concealed marker. A read by
 * the app in front, passed as the frontmost pid, counts as a paste that may wipe. Events go
 * straight to Watcher::received; pids are registered in FakeWorkspace, and reports from the
 * program itself, from system processes or with unknown counts change nothing.
 */
#include <unistd.h>

#include "platform/Pasteboard.h"
#include "watch/CorePboardLog.h"
#include "watch/WatcherFixture.h"

namespace mulvo {
namespace {

// Fake pids, each registered in the constructor, except barePid, which has no app, and systemPid,
// which is marked as a system process.
constexpr pid_t terminalPid = 100;
constexpr pid_t readerPid = 200;
constexpr pid_t klipperPid = 300;
constexpr pid_t shellPid = 301;
constexpr pid_t idOnlyPid = 400;
constexpr pid_t barePid = 500;
constexpr pid_t systemPid = 600; // runs the system's own files
const pid_t frontPid = 4242;     // FakeWorkspace's frontmost app

class WatcherLink : public test::WatcherTest {
protected:
    WatcherLink() {
        workspace.bringForward("Editor", "org.example.Editor");
        workspace.run(terminalPid, "Terminal", "org.example.Terminal");
        workspace.run(readerPid, "Reader", "org.example.Reader");
        workspace.run(klipperPid, "Klipper", "org.kde.klipper");
        // Plasma also gets plasmashell as an extra name, which the alias case matches by process
        // name.
        workspace.run(shellPid, "Plasma", "org.example.shell", {"org.kde.plasmashell"});
        // This app has an id but no name, so its id stands in for the name.
        workspace.run(idOnlyPid, std::nullopt, "org.example.IdOnly");
        workspace.systemPids.insert(systemPid);
    }

    // Copies a secret; gives the count of the copy. The hushed rewrite is the next count.
    std::int64_t copySecret(char seed = 'a') {
        copyText(test::fakeToken(seed));
        // The poll has already rewritten the board, and the rewrite took board.count, so the copy
        // sits one below it.
        const std::int64_t copied = board.count - 1;
        EXPECT_TRUE(watcher.ledger().isOwn(board.count));
        EXPECT_EQ(watcher.ledger().clipAt(copied), top().id);
        return copied;
    }
    void read(std::int64_t count, pid_t pid, const std::string& process = "proc",
              std::optional<pid_t> front = std::nullopt, const std::string& flavor = "UTF8_STRING") {
        watcher.received(PboardEvent::read(count, pid, process, flavor), front);
    }
    void wrote(std::int64_t count, pid_t pid, const std::string& process = "proc") {
        watcher.received(PboardEvent::wrote(count, pid, process), std::nullopt);
    }
    // The third argument becomes the reading's ignored field, the one the tests compare as
    // ignoredMarker.
    static Clip::Reading reading(std::string name, std::optional<std::string> id, bool ignored, Date at) {
        return {AppRef{std::move(name), std::move(id)}, at, ignored};
    }
    // Truncating to Date's precision lets expected readings compare equal to the recorded ones.
    Date now() const { return std::chrono::time_point_cast<Date::duration>(clock.now()); }
};

TEST_F(WatcherLink, AWriterNamesTheSourceBeforeThePollAndRenamesItAfter) {
    struct Case {
        const char* name;
        bool beforePoll;
        pid_t pid;
        AppRef source;
    };
    // A process with no app of its own is named after the app in front, joined with a middle dot.
    const AppRef underEditor{"Editor \u00B7 xclip", "org.example.Editor"};
    const Case cases[] = {
        {"app, before the poll", true, terminalPid, {"Terminal", "org.example.Terminal"}},
        {"bare process, before the poll", true, barePid, underEditor},
        {"app, after the poll", false, terminalPid, {"Terminal", "org.example.Terminal"}},
        {"bare process, after the poll", false, barePid, underEditor},
        {"app known by its id alone", false, idOnlyPid, {"org.example.IdOnly", "org.example.IdOnly"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.copy(test::text(std::string("plain ") + c.name));
        const std::int64_t copied = board.count;
        // A report that arrives before the poll is held until the poll takes the copy in.
        if (c.beforePoll) wrote(copied, c.pid, "xclip");
        const std::int64_t before = watcher.revision();
        tick();
        if (!c.beforePoll) wrote(copied, c.pid, "xclip");
        EXPECT_EQ(top().source, c.source);
        // A rising revision shows the rename was published.
        EXPECT_GT(watcher.revision(), before);
        EXPECT_TRUE(watcher.ledger().writer(copied));
    }
}

TEST_F(WatcherLink, ALaterWriterReportRenamesTheNoticeOfItsCopy) {
    struct Case {
        const char* name;
        std::optional<std::string> front; // the bundle id of the app in front at the copy
        pid_t pid;
        std::string source;
    };
    const Case cases[] = {
        {"an app while another is in front", "org.example.Editor", terminalPid, "Terminal"},
        {"a bare process under the app in front", "org.example.Editor", barePid, "Editor \u00B7 xclip"},
        // The program's own window had the focus; it copied nothing.
        {"a bare process while the program is in front", std::string(Workspace::ownBundleID), barePid, "xclip"},
    };
    char seed = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case puts either the editor or the program's own window in front before copying.
        workspace.bringForward(c.front == "org.example.Editor" ? "Editor" : "Mulvo", c.front);
        const std::int64_t copied = copySecret(seed++);
        ASSERT_TRUE(watcher.hidden());
        // Until a writer report comes, the notice names the app in front.
        EXPECT_EQ(watcher.hidden()->source, workspace.front->identity.name);
        wrote(copied, c.pid, "xclip");
        EXPECT_EQ(top().source->name, c.source);
        EXPECT_EQ(watcher.hidden()->source, c.source);
    }
}

TEST_F(WatcherLink, OwnProcessesOwnCountsAndUnknownStampsChangeNothing) {
    const std::int64_t copied = copySecret();
    const AppRef source = *top().source;
    const std::int64_t rewrite = copied + 1;

    // Reports from this program's own pid are ignored, so no writer is recorded.
    wrote(copied, ::getpid());
    read(copied, ::getpid());
    EXPECT_FALSE(watcher.ledger().writer(copied));
    // The program wrote the rewrite: a report of it names no source.
    wrote(rewrite, terminalPid);
    EXPECT_TRUE(watcher.ledger().writer(rewrite));
    // The board now treats the copy's count as unknown, so the writer and reader reports after it
    // change nothing.
    board.unknownStamps.insert(static_cast<std::uint64_t>(copied));
    wrote(copied, terminalPid);
    read(copied, readerPid);
    EXPECT_FALSE(watcher.ledger().writer(copied));
    // Stamps newer than every known count, and negative ones, are unknown too.
    read(board.count + 1, readerPid);
    watcher.received(PboardEvent::read(-1, readerPid, "proc", ""), std::nullopt);

    EXPECT_EQ(top().source, source);
    EXPECT_TRUE(top().readers.empty());
}

TEST_F(WatcherLink, ReadsOfASecretAreRecordedOncePerAppWithWhetherItLookedAway) {
    struct Case {
        const char* name;
        // The rewrite the program concealed, or the copy as its app left it.
        bool ofRewrite;
        pid_t pid;
        std::string process;
        // The type it asked for; empty where the log names none.
        std::string flavor;
        std::optional<Clip::Reading> recorded;
    };
    const std::string hint(PasteboardType::kdePasswordHint);
    const Date at = now() + std::chrono::milliseconds(100);
    const Clip::Reading readerKept = reading("Reader", "org.example.Reader", true, at);
    const Clip::Reading readerLookedAway = reading("Reader", "org.example.Reader", false, at);
    const Clip::Reading klipperKept = reading("Klipper", "org.kde.klipper", true, at);
    // A reading is marked ignored when the app asked for the data itself, text or image. Asking
    // only for the hint, the marker or the type list is not. With no type named, a listed manager
    // counts as ignoring only on the copy, while other apps count on the rewrite too. System
    // processes and this program add no reading.
    const Case cases[] = {
        {"the text of the copy", false, readerPid, "reader", "UTF8_STRING", readerKept},
        {"the text of the rewrite", true, readerPid, "reader", "UTF8_STRING", readerKept},
        {"an image", true, readerPid, "reader", "image/png", readerKept},
        {"the hint alone", true, readerPid, "reader", hint, readerLookedAway},
        {"the concealed marker alone", true, readerPid, "reader", std::string(Marker::concealed), readerLookedAway},
        {"the type list alone", true, readerPid, "reader", "TARGETS", readerLookedAway},
        {"the hint of the copy", false, readerPid, "reader", hint, readerLookedAway},
        {"a manager on the list, reading the text of the rewrite", true, klipperPid, "klipper", "UTF8_STRING",
         klipperKept},
        {"no type: a manager on the list, of the rewrite", true, klipperPid, "klipper", "",
         reading("Klipper", "org.kde.klipper", false, at)},
        {"no type: a manager on the list, of the copy", false, klipperPid, "klipper", "", klipperKept},
        {"no type: a manager on the list by an alias", true, shellPid, "plasmashell", "",
         reading("Plasma", "org.example.shell", false, at)},
        {"no type: another app, of the rewrite", true, readerPid, "reader", "", readerKept},
        {"bare process", true, barePid, "xsel", "UTF8_STRING", reading("xsel", std::nullopt, true, at)},
        {"process the tool could not name", true, 0, "", "UTF8_STRING", reading("An app", std::nullopt, true, at)},
        {"window server", true, systemPid, "WindowServer", "UTF8_STRING", std::nullopt},
        {"pboard", true, systemPid, "pboard", "UTF8_STRING", std::nullopt},
        {"desktop clipboard keeper", true, systemPid, "gsd-clipboard", "UTF8_STRING", std::nullopt},
        {"a program named like a desktop helper", true, barePid, "xfsettingsd", "UTF8_STRING",
         reading("xfsettingsd", std::nullopt, true, at)},
        {"this program", true, ::getpid(), "mulvo", "UTF8_STRING", std::nullopt},
    };
    char seed = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t copied = copySecret(seed++);
        const std::int64_t before = watcher.revision();
        // ofRewrite picks the rewrite's count, one above the copy.
        read(c.ofRewrite ? copied + 1 : copied, c.pid, c.process, std::nullopt, c.flavor);
        if (!c.recorded) {
            EXPECT_TRUE(top().readers.empty());
            continue;
        }
        EXPECT_GT(watcher.revision(), before);
        Clip::Reading expected = *c.recorded;
        // The reading's date is taken when the read is received.
        expected.date = now();
        EXPECT_EQ(top().readers, std::vector<Clip::Reading>{expected});
        // Its look at the other count of the same secret adds no reading.
        read(c.ofRewrite ? copied : copied + 1, c.pid, c.process, std::nullopt, hint);
        EXPECT_EQ(top().readers, std::vector<Clip::Reading>{expected});
    }
}

TEST_F(WatcherLink, AnAppThatReadsTheDataOnceMayHaveKeptItWhateverItAskedForBesides) {
    const std::string hint(PasteboardType::kdePasswordHint);
    struct Case {
        const char* name;
        std::vector<std::string> flavors;
        bool kept;
    };
    const Case cases[] = {
        {"the hint, then the text", {hint, "UTF8_STRING"}, true},
        {"the text, then the hint", {"UTF8_STRING", hint}, true},
        {"the type list and the hint, twice", {"TARGETS", hint, "TARGETS", hint}, false},
    };
    char seed = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t rewrite = copySecret(seed++) + 1;
        // Every read comes from the same app, so a single reading results; it counts as kept once
        // any read asked for the text.
        for (const std::string& flavor : c.flavors) read(rewrite, readerPid, "reader", std::nullopt, flavor);
        ASSERT_EQ(top().readers.size(), 1u);
        EXPECT_EQ(top().readers[0].ignoredMarker, c.kept);
    }
}

TEST_F(WatcherLink, AReadBeforeThePollTookTheCopyInIsRecordedOnceItHas) {
    board.copy(test::text(test::fakeToken('a')));
    // The count is not taken in yet, so nothing is recorded, but the read is held for the poll.
    read(board.count, readerPid, "reader");
    EXPECT_EQ(recorded(), 0u);
    tick();
    ASSERT_EQ(recorded(), 1u);
    EXPECT_EQ(top().readers, std::vector<Clip::Reading>{reading("Reader", "org.example.Reader", true, now())});

    // The poll never takes in a copy the clipboard moved past: its read goes.
    board.copy(test::text(test::fakeToken('b')));
    read(board.count, readerPid, "reader");
    // A third copy lands before the poll, so only it is recorded, with no readers.
    board.copy(test::text(test::fakeToken('c')));
    tick();
    EXPECT_EQ(recorded(), 2u);
    EXPECT_TRUE(top().readers.empty());
}

TEST_F(WatcherLink, AReadOfACopyWithoutASecretIsNotRecorded) {
    copyText("a plain line");
    const std::int64_t copied = board.count;
    read(copied, readerPid);
    // A read of a plain copy adds no reading, even though the ledger still ties the count to the
    // clip.
    EXPECT_TRUE(top().readers.empty());
    EXPECT_EQ(watcher.ledger().clipAt(copied), top().id);
}

TEST_F(WatcherLink, AReadByTheAppInFrontIsAPasteThatMayWipe) {
    struct Case {
        const char* name;
        bool pasteOnce;
        bool copyMeanwhile;
        bool wiped;
    };
    const Case cases[] = {
        {"paste once", true, false, true},
        {"paste once, a copy made meanwhile", true, true, false},
        {"wipe only on time", false, false, false},
    };
    char seed = 'k';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setPasteOnce(c.pasteOnce);
        copySecret(seed++);
        const std::int64_t rewrite = board.count;
        const int clears = board.clears;
        // Passing frontPid as the front makes this read a paste, so no reading is recorded.
        read(rewrite, frontPid, "editor", frontPid);
        EXPECT_TRUE(top().readers.empty());
        // 0.39 seconds in, nothing is cleared; by 0.41 the paste-once case has wiped.
        tick(0.39);
        EXPECT_EQ(board.clears, clears);
        // A copy made before the wipe is due spares the board.
        if (c.copyMeanwhile) board.copy(test::text("later"));
        tick(0.02);
        EXPECT_EQ(board.clears, clears + (c.wiped ? 1 : 0));
        if (c.wiped) {
            EXPECT_FALSE(watcher.hidden());
        }
        EXPECT_EQ(top().cleared, c.wiped);
    }
}

// A clipboard manager's own window in front (ClipIt's first-run question) is
// no app the user copies in, and its read of a hushed copy is no paste: it kept it.
TEST_F(WatcherLink, AManagersWindowInFrontIsNoSourceAndItsReadIsNoPaste) {
    // The manager's window is in front, under the alias clipit.real, which its reads below use.
    workspace.bringForward("ClipIt", "clipit", {"clipit.real"});
    preferences.setPasteOnce(true);
    board.copy(test::text(test::fakeToken('m')));
    const std::int64_t copied = board.count;
    // With a manager in front, the bare writer is named alone, not under the manager's name.
    wrote(copied, barePid, "xclip");
    tick();
    ASSERT_TRUE(top().isSecret());
    EXPECT_EQ(top().source, (AppRef{"xclip", std::nullopt}));
    EXPECT_EQ(watcher.hidden()->source, std::optional<std::string>("xclip"));

    // The manager reads both the copy and the rewrite, yet that makes one kept reading and no
    // paste, so nothing is cleared.
    read(copied, frontPid, "clipit.real", frontPid);
    read(board.count, frontPid, "clipit.real", frontPid);
    EXPECT_EQ(top().readers, std::vector<Clip::Reading>{reading("ClipIt", "clipit", true, now())});
    tick(1);
    EXPECT_EQ(board.clears, 0);
    EXPECT_TRUE(watcher.hushedOnClipboard());
}

TEST_F(WatcherLink, WithoutAFrontmostPidTheAppInFrontIsAReaderLikeAnyOther) {
    preferences.setPasteOnce(true);
    copySecret();
    // No front pid is passed, so the editor's read is recorded as a reading and wipes nothing.
    read(board.count, frontPid, "editor");
    const Clip::Reading expected = reading("Editor", "org.example.Editor", true, now());
    EXPECT_EQ(top().readers, std::vector<Clip::Reading>{expected});
    tick(1);
    EXPECT_EQ(board.clears, 0);
}

} // namespace
} // namespace mulvo
