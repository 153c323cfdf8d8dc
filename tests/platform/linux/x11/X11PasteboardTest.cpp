#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QWindow>
#include <functional>
#include <poll.h>
#include <thread>
#include <xcb/xfixes.h>
#include <gtest/gtest.h>

#include "support/TestOwner.h"
#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/OwnerChangeStamp.h"
#include "platform/linux/x11/QtAppTime.h"
#include "platform/linux/x11/XcbConnection.h"
#include "platform/linux/x11/X11Workspace.h"
#include "platform/linux/x11/SelectionTransfer.h"
#include "support/DesktopSupport.h"
#include "support/ServerHandled.h"

namespace mulvo {
namespace {

using test::copyOutside;
using test::pasteOutside;
using test::TestOwner;
using test::waitUntil;

PasteboardItem textItem(const std::string& text) {
    PasteboardItem item;
    item.set(PasteboardType::plainText, text);
    return item;
}

bool has(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

class X11PasteboardTest : public testing::Test {
protected:
    // Copies from another program, waits until the count has moved and loads
    // every type of the copy.
    std::int64_t outsideCopy(const std::string& data, const char* type = "UTF8_STRING") {
        const std::int64_t before = board.changeCount();
        copyOutside(data, type);
        EXPECT_TRUE(waitUntil([&] { return board.changeCount() > before; }));
        const std::int64_t count = board.changeCount();
        EXPECT_TRUE(loaded(count));
        return count;
    }
    bool loaded(std::int64_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        bool ready = false;
        board.load(count, {}, [&] { ready = true; });
        return waitUntil([&] { return ready; }, limit);
    }
    // Waits until the server has reported the owner change of `count`.
    void settle(std::int64_t count) {
        EXPECT_TRUE(waitUntil([&] { return board.changeCount() >= count && board.stamp(count).has_value(); }));
    }

    // Waits until the count has moved past `before`.
    std::int64_t changedFrom(std::int64_t before) {
        EXPECT_TRUE(waitUntil([&] { return board.changeCount() > before; }));
        return board.changeCount();
    }

    // Holds a copy hushed as the watcher hushes a key.
    void hush() {
        PasteboardItem item = textItem("sk_live_example");
        item.set(Marker::concealed, "");
        settle(board.write({item}, PasteboardScope::everywhere).value_or(-1));
    }

    X11Pasteboard board;
};

// Turns the event loop for `span`; gives the longest single turn.
std::chrono::steady_clock::duration longestTurn(std::chrono::milliseconds span) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + span;
    Clock::duration longest{};
    while (Clock::now() < end) {
        const auto start = Clock::now();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        longest = std::max(longest, Clock::now() - start);
        QThread::msleep(2);
    }
    return longest;
}

TEST_F(X11PasteboardTest, AnOwnerThatNeverAnswersHoldsUpNothingAndANewerCopyIsReadAtOnce) {
    for (const auto answers : {TestOwner::Answers::none, TestOwner::Answers::stalledIncr}) {
        SCOPED_TRACE(static_cast<int>(answers));
        const std::int64_t before = board.changeCount();
        TestOwner owner(answers, {{"UTF8_STRING", "never sent"}});
        const std::int64_t stuck = changedFrom(before);
        bool stuckReady = false;
        board.load(stuck, {}, [&] { stuckReady = true; });
        // A synchronous read would hold a turn until the owner's step limit.
        EXPECT_LT(longestTurn(std::chrono::milliseconds(300)), SelectionTransfer::stepLimit);
        EXPECT_FALSE(stuckReady);

        // Read before the stuck read's step limit, not behind it.
        copyOutside("copied right after");
        const std::int64_t next = changedFrom(stuck);
        ASSERT_TRUE(loaded(next, SelectionTransfer::stepLimit));
        EXPECT_EQ(board.string(), "copied right after");
        EXPECT_FALSE(stuckReady); // the newer change abandoned it
    }
}

TEST_F(X11PasteboardTest, EachTypeIsReadOncePerCopy) {
    const std::int64_t before = board.changeCount();
    TestOwner owner(TestOwner::Answers::all, {{"UTF8_STRING", "text"}, {"text/html", "<b>text</b>"}});
    const std::int64_t count = changedFrom(before);
    ASSERT_TRUE(loaded(count)); // every type
    EXPECT_EQ(board.string(), "text");
    bool ready = false;
    board.load(count, {std::string(PasteboardType::plainText)}, [&] { ready = true; });
    EXPECT_TRUE(ready); // already there
    ASSERT_EQ(board.items().size(), 1u);
    EXPECT_EQ(*board.items()[0].data("text/html"), "<b>text</b>");
    EXPECT_EQ(owner.requests("TARGETS"), 1);
    EXPECT_EQ(owner.requests("UTF8_STRING"), 1);
    EXPECT_EQ(owner.requests("text/html"), 1);
}

TEST_F(X11PasteboardTest, OnlyTheTypesAskedForAreRead) {
    const std::int64_t before = board.changeCount();
    TestOwner owner(TestOwner::Answers::all, {{"UTF8_STRING", "text"}, {"application/x-large", "unread"}});
    const std::int64_t count = changedFrom(before);
    bool ready = false;
    board.load(count, {std::string(PasteboardType::plainText), std::string(PasteboardType::png)},
               [&] { ready = true; });
    ASSERT_TRUE(waitUntil([&] { return ready; }));
    EXPECT_EQ(board.string(), "text");
    EXPECT_EQ(board.types(), (std::vector<std::string>{"text/plain", "application/x-large"}));
    EXPECT_EQ(board.data("application/x-large"), std::nullopt);
    EXPECT_EQ(owner.requests("application/x-large"), 0);
}

TEST_F(X11PasteboardTest, OutsideCopyAndOwnWriteEachCountOnce) {
    const std::int64_t start = board.changeCount();
    const std::int64_t copied = outsideCopy("from outside");
    EXPECT_EQ(copied, start + 1);
    EXPECT_EQ(board.string(), "from outside");

    const std::int64_t written = board.write({textItem("from us")}, PasteboardScope::currentHostOnly).value_or(-1);
    EXPECT_EQ(written, copied + 1);
    // Once the server has reported our write, which it does after the outside
    // copy, neither change has been counted again.
    settle(written);
    EXPECT_EQ(board.changeCount(), written);
    // Each change has its own stamp, and the stamps lead back to the counts.
    ASSERT_TRUE(board.stamp(written) && board.stamp(copied));
    EXPECT_GT(OwnerChangeStamp::serverTime(*board.stamp(written)), 0u);
    EXPECT_GE(OwnerChangeStamp::serverTime(*board.stamp(written)), OwnerChangeStamp::serverTime(*board.stamp(copied)));
    EXPECT_NE(*board.stamp(written), *board.stamp(copied));
    EXPECT_EQ(board.countForStamp(*board.stamp(copied)), copied);
    EXPECT_EQ(board.countForStamp(*board.stamp(written)), written);
    EXPECT_EQ(board.countForStamp(*board.stamp(written) + 1), std::nullopt);
    EXPECT_EQ(board.lastScope(), PasteboardScope::currentHostOnly);
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "from us");
    EXPECT_EQ(board.changeCount(), written); // serving a paste changes nothing
}

TEST_F(X11PasteboardTest, AChangeTakenInByACallIsStillToldFromTheLoop) {
    int told = 0;
    board.setOnChange([&] { ++told; });
    const std::int64_t before = board.changeCount();
    TestOwner owner(TestOwner::Answers::all, {{"UTF8_STRING", "text"}});
    // Taken in by a direct call while the event loop stands still...
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (board.changeCount() == before && std::chrono::steady_clock::now() < deadline) QThread::msleep(2);
    ASSERT_EQ(board.changeCount(), before + 1);
    EXPECT_EQ(told, 0) << "never inside a call";
    // ...and told once the loop turns, once.
    EXPECT_TRUE(waitUntil([&] { return told == 1; }));
    ASSERT_TRUE(test::handledServerEvents());
    EXPECT_EQ(told, 1);
}

TEST_F(X11PasteboardTest, MarkersWithEmptyDataAreOffered) {
    PasteboardItem item = textItem("sk_live_example");
    item.set(Marker::concealed, "");
    item.set(Marker::transient, "");
    settle(board.write({item}, PasteboardScope::everywhere).value_or(-1));

    const std::string targets = pasteOutside("TARGETS");
    EXPECT_NE(targets.find("org.nspasteboard.ConcealedType"), std::string::npos) << targets;
    EXPECT_NE(targets.find("org.nspasteboard.TransientType"), std::string::npos) << targets;
    EXPECT_EQ(pasteOutside("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(pasteOutside("org.nspasteboard.ConcealedType"), "");

    const auto types = board.types();
    EXPECT_TRUE(has(types, Marker::concealed));
    EXPECT_TRUE(has(types, Marker::transient));
    ASSERT_EQ(board.items().size(), 1u);
    EXPECT_EQ(*board.items()[0].data(Marker::concealed), "");
}

TEST_F(X11PasteboardTest, KdePasswordHintReadsAsConcealed) {
    outsideCopy("secret", "x-kde-passwordManagerHint");
    EXPECT_TRUE(has(board.types(), Marker::concealed));
    outsideCopy("other", "x-kde-passwordManagerHint");
    EXPECT_FALSE(has(board.types(), Marker::concealed));
}

TEST_F(X11PasteboardTest, UriListGivesFilePathsOnly) {
    outsideCopy("# comment\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/x\r\nfile://localhost/etc/hosts\r\n",
                "text/uri-list");
    EXPECT_TRUE(has(board.types(), PasteboardType::fileURL));
    EXPECT_EQ(board.filePaths(), (std::vector<std::string>{"/tmp/a b.txt", "/etc/hosts"}));

    settle(board.write({fileURLsItem({"/tmp/x y.txt"})}, PasteboardScope::everywhere).value_or(-1));
    EXPECT_EQ(pasteOutside("text/uri-list"), "file:///tmp/x%20y.txt\r\n");
}

TEST_F(X11PasteboardTest, TiffOnlyCopyReadsAsPng) {
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "TIFF"));

    outsideCopy(tiff.toStdString(), "image/tiff");
    EXPECT_FALSE(has(board.types(), PasteboardType::png));
    const auto png = board.png();
    ASSERT_TRUE(png);
    EXPECT_EQ(png->substr(1, 3), "PNG");
    const QImage decoded = QImage::fromData(QByteArray::fromStdString(*png), "PNG");
    EXPECT_EQ(decoded.size(), image.size());
    EXPECT_EQ(decoded.pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(X11PasteboardTest, ClearingLeavesNoTypes) {
    outsideCopy("to be wiped");
    const std::int64_t before = board.changeCount();
    const std::int64_t cleared = board.clear().value_or(-1);
    EXPECT_EQ(cleared, before + 1);
    settle(cleared);
    EXPECT_EQ(board.changeCount(), cleared);
    EXPECT_TRUE(board.types().empty());
    EXPECT_TRUE(board.items().empty());
    EXPECT_EQ(board.string(), std::nullopt);
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "");
}

TEST_F(X11PasteboardTest, OwnerIsFoundAndItsGoingAwayCounts) {
    // xclip in the foreground, so the process that connected is the owner.
    QProcess owner;
    owner.start("xclip", {"-quiet", "-selection", "clipboard", "-i"});
    ASSERT_TRUE(owner.waitForStarted(5000));
    const std::int64_t before = board.changeCount();
    owner.write("short-lived");
    owner.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return board.changeCount() == before + 1; }));

    X11Workspace workspace;
    EXPECT_EQ(workspace.clipboardOwnerPid(), owner.processId());
    const auto app = workspace.app(static_cast<pid_t>(owner.processId()));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->process, "xclip");
    EXPECT_FALSE(app->identity.bundleID); // a bare process has no desktop entry

    owner.kill();
    EXPECT_TRUE(waitUntil([&] { return board.changeCount() == before + 2; }));
    EXPECT_TRUE(board.types().empty());
}

// The server's time now, from a change of a property of a window of ours.
xcb_timestamp_t serverTime(XcbConnection& x) {
    const xcb_window_t window = xcb_generate_id(x.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(x.get(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x.get());
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x.get())) {
        const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (changed) time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        std::free(event);
        if (changed) break;
    }
    xcb_destroy_window(x.get(), window);
    xcb_flush(x.get());
    return time;
}

// A clipboard manager on a connection of its own, in a thread of its own, as
// the quit's nested event loop leaves the test's thread no turn.
class LateReader {
public:
    LateReader() : window_(xcb_generate_id(x_.get())) {
        xcb_create_window(x_.get(), XCB_COPY_FROM_PARENT, window_, x_.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        std::free(xcb_xfixes_query_version_reply(x_.get(), xcb_xfixes_query_version(x_.get(), 5, 0), nullptr));
        std::free(xcb_request_check(
            x_.get(), xcb_xfixes_select_selection_input_checked(x_.get(), window_, x_.atom("CLIPBOARD"),
                                                                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER)));
        ownerEvent_ = xcb_get_extension_data(x_.get(), &xcb_xfixes_id)->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    }
    XcbConnection& x() { return x_; }

    // Waits up to 10 s for the next owner change.
    bool ownerChanged() {
        return next([&](const xcb_generic_event_t& event) { return (event.response_type & 0x7f) == ownerEvent_; });
    }
    // The clipboard's text as `type`, asked for at `time`; none when refused.
    std::optional<std::string> text(xcb_timestamp_t time, std::string_view type = "UTF8_STRING") {
        const xcb_atom_t into = x_.atom("MULVO_READ");
        xcb_convert_selection(x_.get(), window_, x_.atom("CLIPBOARD"), x_.atom(type), into, time);
        xcb_flush(x_.get());
        xcb_atom_t property = XCB_NONE;
        if (!next([&](const xcb_generic_event_t& event) {
                if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
                property = reinterpret_cast<const xcb_selection_notify_event_t&>(event).property;
                return true;
            }) ||
            property == XCB_NONE)
            return std::nullopt;
        return x_.property(window_, property, XCB_GET_PROPERTY_TYPE_ANY);
    }

private:
    bool next(const std::function<bool(const xcb_generic_event_t&)>& wanted) {
        pollfd watched{xcb_get_file_descriptor(x_.get()), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
                const bool found = wanted(*event);
                std::free(event);
                if (found) return true;
            }
            if (xcb_connection_has_error(x_.get()) || ::poll(&watched, 1, 10000) <= 0) return false;
        }
    }

    XcbConnection x_;
    xcb_window_t window_;
    std::uint8_t ownerEvent_ = 0;
};

// Quits beside `manager`, run in a thread of its own.
void quitBeside(const std::function<void()>& manager) {
    std::thread thread(manager);
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    thread.join();
}

// A manager still reading the hushed copy when the quit's blank copy comes
// asks with the older time, and Qt refuses it: that manager has not read the
// blank copy, which is told again until one reads it.
TEST_F(X11PasteboardTest, TheQuitTellsItsBlankCopyAgainUntilAManagerReadsIt) {
    hush();
    LateReader reader;
    ASSERT_TRUE(reader.x().ok());
    const xcb_timestamp_t beforeTheQuit = serverTime(reader.x());
    // The server counts milliseconds: the quit's copy comes in a later one.
    while (serverTime(reader.x()) == beforeTheQuit) std::this_thread::yield();
    bool told = false;
    bool toldAgain = false;
    std::optional<std::string> stale;
    std::optional<std::string> read;
    quitBeside([&] {
        told = reader.ownerChanged();
        stale = reader.text(beforeTheQuit);
        toldAgain = reader.ownerChanged();
        read = reader.text(XCB_CURRENT_TIME);
    });
    EXPECT_TRUE(told);
    EXPECT_EQ(stale, std::nullopt);
    EXPECT_TRUE(toldAgain);
    EXPECT_EQ(read, " ");
}

// A manager that asks every half second stamps its request with the time it
// asks, which may come before the blank copy is told again: the copy told
// again keeps the first one's time, so the request is still served.
TEST_F(X11PasteboardTest, ARequestStampedBeforeTheBlankCopyIsToldAgainIsServed) {
    hush();
    LateReader reader;
    ASSERT_TRUE(reader.x().ok());
    bool toldAgain = false;
    std::optional<std::string> read;
    quitBeside([&] {
        if (!reader.ownerChanged()) return;
        const xcb_timestamp_t asked = serverTime(reader.x());
        toldAgain = reader.ownerChanged();
        read = reader.text(asked);
    });
    EXPECT_TRUE(toldAgain);
    EXPECT_EQ(read, " ");
}

// GPaste reads the text as two types, asking for the second once the first
// is answered: the quit serves both.
TEST_F(X11PasteboardTest, TheQuitServesAManagerThatReadsTheTextInTwoRequests) {
    hush();
    LateReader reader;
    ASSERT_TRUE(reader.x().ok());
    std::optional<std::string> first;
    std::optional<std::string> second;
    quitBeside([&] {
        if (!reader.ownerChanged()) return;
        first = reader.text(XCB_CURRENT_TIME, "text/plain;charset=utf-8");
        second = reader.text(XCB_CURRENT_TIME, "UTF8_STRING");
    });
    EXPECT_EQ(first, " ");
    EXPECT_EQ(second, " ");
}

// Any client may send one of our windows an event stamped an hour ahead, and
// Qt keeps the newest time it sees: writes and wipes still reach the clipboard.
TEST_F(X11PasteboardTest, AnEventStampedAheadStopsNoWriteNorWipe) {
    outsideCopy("someone else's");
    XcbConnection x;
    ASSERT_TRUE(x.ok());
    QWindow window;
    window.create();
    const xcb_timestamp_t future = serverTime(x) + 3'600'000;
    xcb_property_notify_event_t forged{};
    forged.response_type = XCB_PROPERTY_NOTIFY;
    forged.window = static_cast<xcb_window_t>(window.winId());
    forged.atom = XCB_ATOM_WM_NAME;
    forged.time = future;
    xcb_send_event(x.get(), 0, forged.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&forged));
    xcb_flush(x.get());
    ASSERT_TRUE(waitUntil([&] { return QtAppTime::get() == future; }));

    const std::optional<std::int64_t> written = board.write({textItem("hushed")}, PasteboardScope::everywhere);
    ASSERT_TRUE(written);
    settle(*written);
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "hushed");
    const std::optional<std::int64_t> wiped = board.clear();
    ASSERT_TRUE(wiped);
    settle(*wiped);
    EXPECT_EQ(pasteOutside("UTF8_STRING"), "");
}

} // namespace
} // namespace mulvo
