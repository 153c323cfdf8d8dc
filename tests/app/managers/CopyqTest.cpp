#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QProcess>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "engine/SecretScanner.h"
#include "platform/linux/x11/XcbConnection.h"
#include "platform/Pasteboard.h"
#include "store/ClipLog.h"
#include "support/DesktopSupport.h"
#include "support/X11Model.h"
#include "support/X11Watcher.h"
#include "watch/Helper.h"
#include "watch/LinkEvents.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"
#include "support/Paths.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the runtime folder is a temporary one, as on the desktop of its own
// that tests/session/run-desktop.sh makes: the user's CopyQ is never reached.
// (The fixture's home moves the settings folder, not the runtime folder.)
bool sandboxed() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && std::string_view(runtime).starts_with(fs::temp_directory_path().string());
}

// The clipboard manager, by default as a user sets it up to leave hinted
// copies alone: an automatic command that ignores every copy offering the
// hint's type. Its settings go under XDG_CONFIG_HOME, in the test's temporary
// home, before it starts.
class Copyq {
public:
    explicit Copyq(bool ignoresHinted = true) {
        const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "copyq";
        fs::create_directories(folder);
        const fs::path commands = folder / "copyq-commands.ini";
        fs::remove(commands);
        if (ignoresHinted)
            std::ofstream(commands) << "[Commands]\n"
                                       "1\\Name=Ignore copies hidden from managers\n"
                                       "1\\Input=x-kde-passwordManagerHint\n"
                                       "1\\Ignore=true\n"
                                       "size=1\n";
        server_.start("copyq", {});
    }
    ~Copyq() {
        runOutside("copyq", {"exit"});
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(1000);
    }
    Copyq(const Copyq&) = delete;
    Copyq& operator=(const Copyq&) = delete;

    bool ready() {
        return waitUntil([] { return !count().empty(); }, 15s);
    }
    // Its clipboard monitor starts a moment after the server answers and takes
    // neither a copy made before nor the same text again: copies a new line
    // until one is recorded; gives that line, or "" when none was.
    static std::string monitoring() {
        int tries = 0;
        std::string line;
        const bool seen = waitUntil(
            [&] {
                line = "a plain line before #" + std::to_string(++tries);
                copyOutside(line);
                return waitUntil([&] { return holds(line); }, 500ms);
            },
            15s);
        return seen ? line : std::string();
    }
    // The text of every item it recorded, newest first.
    static std::vector<std::string> items() {
        std::vector<std::string> texts;
        const int size = std::atoi(count().c_str());
        texts.reserve(static_cast<std::size_t>(std::max(size, 0)));
        for (int i = 0; i < size; ++i) texts.push_back(runOutside("copyq", {"read", QString::number(i)}));
        return texts;
    }
    static bool holds(const std::string& text) {
        for (const std::string& item : items())
            if (item == text) return true;
        return false;
    }

private:
    static std::string count() {
        std::string digits = runOutside("copyq", {"count"});
        while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r')) digits.pop_back();
        return digits.find_first_not_of("0123456789") == std::string::npos ? digits : std::string();
    }

    QProcess server_;
};

// The types that offer a copy's text.
constexpr std::array<std::string_view, 5> textTypes{"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain"};

// Counts the requests of other programs for some types of the clipboard that
// this process serves: proof that a manager read a copy, whatever it did next.
class Requests final : public QAbstractNativeEventFilter {
public:
    explicit Requests(std::span<const std::string_view> types) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        for (const std::string_view type : types) {
            if (!connection) break;
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(type.size()), type.data()),
                nullptr);
            if (reply) types_.push_back(reply->atom);
            std::free(reply);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Requests() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    Requests(const Requests&) = delete;
    Requests& operator=(const Requests&) = delete;

    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override {
        if (kind != "xcb_generic_event_t" ||
            (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) != XCB_SELECTION_REQUEST)
            return false;
        xcb_selection_request_event_t request{};
        std::memcpy(&request, message, sizeof request);
        if (std::find(types_.begin(), types_.end(), request.target) != types_.end()) ++count;
        return false;
    }

    int count = 0;

private:
    std::vector<xcb_atom_t> types_;
};

// Every owner the clipboard has had since this was made, as the X server
// tells them on a connection of its own: proof that nobody put anything back.
class ClipboardOwners {
public:
    ClipboardOwners() {
        xcb_connection_t* c = x_.get();
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        if (!xfixes || !xfixes->present) return;
        notify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // Checked: the server follows the clipboard before the constructor returns.
        std::free(xcb_request_check(
            c, xcb_xfixes_select_selection_input_checked(c, window, x_.atom("CLIPBOARD"),
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                             XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                             XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE)));
    }

    // The owners so far (XCB_NONE where it was given up), through every
    // change the server made before the call.
    const std::vector<xcb_window_t>& seen() {
        xcb_connection_t* c = x_.get();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == notify_)
                owners_.push_back(reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->owner);
            std::free(event);
        }
        return owners_;
    }
    xcb_window_t now() { return x_.selectionOwner(x_.atom("CLIPBOARD")); }

private:
    XcbConnection x_;
    std::uint8_t notify_ = 0;
    std::vector<xcb_window_t> owners_;
};

bool offersText(const std::string& targets) {
    for (const std::string_view type : textTypes)
        if (("\n" + targets).find("\n" + std::string(type)) != std::string::npos) return true;
    return false;
}

// The model's write-backs and wipes on the session's X server.
class CopyqTest : public X11ModelTest {
protected:
    CopyqTest() {
        preferences().setClearAfter(0); // the wipe comes from "Wipe now"
        preferences().setAskToShow(false);
        model.watcher().start();
    }
    Preferences& preferences() { return model.preferences(); }
};

TEST_F(CopyqTest, AHushedWriteBackIsNotRecordedAndItsWipeStaysEmpty) {
    ASSERT_TRUE(sandboxed()) << "run it through tests/session/run-desktop.sh";
    Copyq copyq;
    ASSERT_TRUE(copyq.ready()) << "copyq did not start";
    const std::string before = Copyq::monitoring();
    ASSERT_FALSE(before.empty());

    const std::string token = githubStyleToken();
    Clip clip;
    clip.text = "export GITHUB_TOKEN=" + token;
    clip.secretKind = "GitHub token";
    clip.masked = SecretScanner::mask(token);
    model.log().add(clip);
    Requests texts(textTypes);
    Requests hints(std::array{PasteboardType::kdePasswordHint});
    bool put = false;
    model.copy(clip, [&](bool done) { put = done; });
    ASSERT_TRUE(put);
    // The manager took the copy in whole: its text, and the hint in the same
    // read (a hint that is not on offer is never asked for).
    ASSERT_TRUE(waitUntil([&] { return texts.count > 0 && hints.count > 0; }))
        << "copyq never read the hushed copy: " << texts.count << " text and " << hints.count << " hint reads";

    EXPECT_EQ(pasteOutside(PasteboardType::kdePasswordHint.data()), "secret");
    EXPECT_EQ(pasteOutside("UTF8_STRING"), *clip.text);

    ClipboardOwners owners;
    Requests types(std::array{std::string_view("TARGETS")});
    model.watcher().clearNow();
    const xcb_window_t wiped = owners.now();
    ASSERT_NE(wiped, XCB_NONE);
    // The manager saw the wipe: it asked what the empty clipboard offers (it
    // asks an unchanged copy only for its time stamp).
    ASSERT_TRUE(waitUntil([&] { return types.count > 0; })) << "copyq never read the wipe";
    EXPECT_FALSE(offersText(pasteOutside("TARGETS")));
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "");

    // It handles one change after another: once it has taken in the next
    // copy, whatever it did about the wipe is done.
    copyOutside("a plain line after");
    ASSERT_TRUE(waitUntil([] { return Copyq::holds("a plain line after"); }, 10s));
    // Nobody owned the clipboard between the wipe and that copy.
    EXPECT_EQ(owners.seen(), (std::vector<xcb_window_t>{wiped, owners.now()}));
    const std::vector<std::string> items = Copyq::items();
    // Lines copied while its monitor was starting may come in late, beside the first one seen.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), "a plain line after");
    EXPECT_NE(std::find(items.begin(), items.end(), before), items.end());
    for (const std::string& item : items) EXPECT_EQ(item.find(token), std::string::npos) << item;
}

// A line with a GitHub-style key, different for each `n` below 10.
std::string keyLine(int n) {
    std::string token = githubStyleToken();
    token.back() = static_cast<char>('0' + n % 10);
    return "export GITHUB_TOKEN=" + token;
}

// What the Overheard page records of the manager, told by the staged link
// service as in the program: a reading with whether it may have kept the key,
// or none.
class CopyqReadersTest : public CopyqTest {
protected:
    CopyqReadersTest() {
        followLinkEvents(helper, model.watcher(), x11.workspace);
        helper.startWatching();
    }

    // The manager's reading of the clip, once the link service has reported it:
    // a busy manager may read after anything else the test does.
    std::optional<Clip::Reading> copyqReading(const Uuid& clipID) {
        std::optional<Clip::Reading> found;
        waitUntil(
            [&] {
                const Clip* clip = model.log().find(clipID);
                if (!clip) return false;
                for (const Clip::Reading& r : clip->readers)
                    if (r.app.name == "CopyQ") found = r;
                return found.has_value();
            },
            20s);
        return found;
    }

    Helper helper{mulvo::test::stagePath("libexec/mulvo/studio.orlimont.mulvo.link")};
};

// CopyQ asks for the text of every copy, the hinted ones included, before its
// command may drop them: the page cannot tell that it let the key go.
TEST_F(CopyqReadersTest, TheOverheardPageSaysCopyqMayHaveKeptWhatItRead) {
    ASSERT_TRUE(sandboxed()) << "run it through tests/session/run-desktop.sh";
    ASSERT_TRUE(waitUntil([&] { return helper.watching(); }, 60s));
    int n = 0;
    for (const bool ignoresHinted : {true, false}) {
        SCOPED_TRACE(ignoresHinted ? "with the ignore command" : "as installed");
        Copyq copyq(ignoresHinted);
        ASSERT_TRUE(copyq.ready()) << "copyq did not start";
        ASSERT_FALSE(Copyq::monitoring().empty());

        // A key copied in another app.
        const std::string outside = keyLine(++n);
        copyOutside(outside);
        ASSERT_TRUE(waitUntil(
            [&] {
                return !model.log().clips().empty() && model.log().clips().front().text == outside &&
                       model.watcher().hushedOnClipboard();
            },
            20s));
        const std::optional<Clip::Reading> ofOutside = copyqReading(model.log().clips().front().id);
        ASSERT_TRUE(ofOutside);
        EXPECT_TRUE(ofOutside->ignoredMarker);

        // The program's own write-back of a key the manager never saw.
        Clip clip;
        clip.text = keyLine(++n);
        clip.secretKind = "GitHub token";
        clip.masked = SecretScanner::mask(clip.text->substr(clip.text->find('=') + 1));
        ASSERT_TRUE(model.log().add(clip));
        Requests texts(textTypes);
        bool put = false;
        model.copy(clip, [&](bool done) { put = done; });
        ASSERT_TRUE(put);
        ASSERT_TRUE(waitUntil([&] { return texts.count > 0; }, 10s)) << "copyq never read the write-back";
        const std::optional<Clip::Reading> ofWriteBack = copyqReading(clip.id);
        ASSERT_TRUE(ofWriteBack);
        EXPECT_TRUE(ofWriteBack->ignoredMarker);

        // Whether it kept the write-back is its own business, which only its
        // history shows; it reads a copy several times before it takes it in.
        if (!ignoresHinted) {
            EXPECT_TRUE(waitUntil([&] { return Copyq::holds(*clip.text); }, 10s));
        }
        const std::string after = "a plain line after #" + std::to_string(n);
        copyOutside(after);
        ASSERT_TRUE(waitUntil([&] { return Copyq::holds(after); }, 10s));
        EXPECT_EQ(Copyq::holds(*clip.text), !ignoresHinted);
    }
}

} // namespace
} // namespace mulvo::test
