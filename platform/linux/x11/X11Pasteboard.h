#pragma once
#include <chrono>
#include <deque>
#include <memory>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/Pasteboard.h"
#include "platform/linux/x11/SelectionContents.h"
#include "platform/linux/x11/XcbConnection.h"

class QAbstractNativeEventFilter;
class QEventLoop;
class QMimeData;
class QSocketNotifier;

namespace mulvo {

// The X11 CLIPBOARD selection. Owner changes are followed with XFixes, and
// other programs' contents read, on a connection of our own, driven by the
// event loop; writes go through QClipboard (a QGuiApplication must exist),
// and our own contents are read from what we handed it.
class X11Pasteboard final : public Pasteboard {
public:
    X11Pasteboard();
    ~X11Pasteboard() override;

    std::int64_t changeCount() override;
    void load(std::int64_t count, const std::vector<std::string>& types, std::function<void()> ready) override;
    std::optional<std::uint64_t> stamp(std::int64_t count) const override;
    std::optional<std::int64_t> countForStamp(std::uint64_t stamp) override;
    void setOnChange(std::function<void()> changed) override { onChange_ = std::move(changed); }
    // XFixes reports every owner change, once it follows the clipboard.
    bool tellsOfChanges() const override { return listener_ != XCB_NONE; }
    std::vector<std::string> types() override;
    std::vector<PasteboardItem> items() override;
    std::optional<std::string> data(std::string_view type) override;
    std::optional<std::int64_t> write(const std::vector<PasteboardItem>& items, PasteboardScope scope) override;
    std::optional<std::int64_t> clear() override;
    PasteboardScope lastScope() const override { return lastScope_; }

private:
    std::optional<std::string> pngFromTiff(std::string_view tiff) override;
    void takeInEvents();
    // Takes in every event, then arms the timer for the read's next deadline.
    void pump();
    // The connection has events: takes them in and tells of another program's change.
    void readable();
    // Calls onChange_ once for the outside changes taken in since it was last called.
    void tell();
    // The contents are this program's own write, whose data Qt holds.
    bool ours() const { return count_ == ownCount_; }
    void record(std::int64_t count, std::uint64_t stamp);
    // Takes in pending owner changes, hands contents to Qt and checks that
    // this process became the owner; the new count, or none when it did not.
    // Stamped with `at`, the time of an earlier write of ours, when given;
    // else, or when the server refuses that, with the server's time now.
    std::optional<std::int64_t> own(QMimeData* contents, std::optional<xcb_timestamp_t> at = std::nullopt);
    bool ownedByUs();
    // Whether this process made the window. Remembers the one that holds our
    // writes: an id made by our connection stays ours while it lives.
    bool ownWindow(xcb_window_t window);
    // Notes that this process holds `contents` as the change `count`.
    void owned(std::int64_t count, QMimeData* contents);
    // Lets Qt take in the owner changes we have seen before it writes.
    void catchUp();
    // The server's time now, read from a property change on our window.
    std::optional<xcb_timestamp_t> serverTime();
    // Has Qt stamp our next write with the server's time rather than with the
    // newest event time it saw, which any client can send from the future.
    void stampWithServerTime();
    // At quit, before Qt's clipboard goes (and asks a clipboard manager to
    // save what it owns): leaves no key behind. A concealed copy or a wipe
    // this process holds is replaced by a blank copy, which a manager that
    // puts its newest item back once the owner is gone keeps in the key's
    // place; a copy that can't be written is given up.
    void letGoOfConcealed();
    // Runs this thread's events for `span`, or, when `untilTextRequest`,
    // until another program asks for the clipboard's text sooner.
    void runEventsFor(std::chrono::milliseconds span, bool untilTextRequest);
    bool concealed() const;
    // Another program asked, at `time`, for the text of the clipboard while we owned it.
    void textRequested(xcb_timestamp_t time);
    std::vector<std::string> formats();

    XcbConnection x_;
    xcb_window_t listener_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t timeProperty_ = XCB_ATOM_NONE;
    std::optional<xcb_timestamp_t> timeSeen_;  // from the last change of timeProperty_
    std::optional<xcb_timestamp_t> stampedAt_; // of our last write, when Qt took the server's time
    std::uint8_t xfixesEvent_ = 0;
    std::int64_t count_ = 0;
    // Own writes whose owner change the server has not reported yet, oldest first.
    std::deque<std::int64_t> ownPending_;
    std::deque<std::pair<std::int64_t, std::uint64_t>> stamps_; // recent counts, oldest first
    PasteboardScope lastScope_ = PasteboardScope::everywhere;
    std::int64_t outsideChanges_ = 0;   // counted from our XFixes events
    std::int64_t toldChanges_ = 0;      // outside changes onChange_ has been told of
    std::int64_t qtOutsideChanges_ = 0; // reported by QClipboard::changed
    bool writing_ = false;
    // The count of our last write and the contents we handed Qt for it.
    std::int64_t ownCount_ = -1;
    xcb_window_t ownWindow_ = XCB_NONE;
    QPointer<QMimeData> written_;
    int textRequests_ = 0;
    QEventLoop* blankWait_ = nullptr; // while the quit waits for the blank copy's read
    std::unique_ptr<QAbstractNativeEventFilter> requests_;
    std::unique_ptr<SelectionContents> contents_;
    QObject context_;
    QSocketNotifier* events_ = nullptr; // owned by context_
    QTimer deadline_;
    // Tells from the event loop of changes taken in by a call rather than by readable().
    QTimer tellSoon_;
    std::function<void()> onChange_;
};

} // namespace mulvo
