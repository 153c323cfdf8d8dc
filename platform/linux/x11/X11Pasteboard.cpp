#include "platform/linux/x11/X11Pasteboard.h"
#include "platform/linux/x11/OwnerChangeStamp.h"
#include "platform/linux/x11/QtAppTime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>
#include <poll.h>
#include <unistd.h>

#include <QAbstractNativeEventFilter>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QEventLoop>
#include <QSocketNotifier>
#include <xcb/xfixes.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
constexpr std::size_t keptStamps = 512;

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

// Events processed while we wait for Qt's clipboard: neither input nor timers,
// so no timer-driven caller runs again inside its own call.
constexpr QEventLoop::ProcessEventsFlags quietEvents =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;

// The types a clipboard manager reads a copy's text as.
constexpr std::array<std::string_view, 6> textTypes{"UTF8_STRING",   "STRING",     "TEXT",
                                                    "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"};
// A manager reads a new copy within milliseconds, or a second or two when the
// machine is busy (as at logout); the quit waits no longer. One still reading
// the key as the blank copy came can miss that change: a fresh blank copy
// tells it again.
constexpr auto blankReadLimit = std::chrono::seconds(3);
constexpr auto blankRetell = std::chrono::milliseconds(500);
// Some read the text in more than one request (GPaste asks for two types,
// the second once the first is answered): the quit serves until the requests
// pause this long.
constexpr auto blankReadPause = std::chrono::milliseconds(500);

// Tells of other programs' requests for the clipboard's text, on Qt's
// connection, which serves what we own.
class TextRequests final : public QAbstractNativeEventFilter {
public:
    TextRequests(xcb_atom_t clipboard, std::vector<xcb_atom_t> types, std::function<void(xcb_timestamp_t)> requested)
        : clipboard_(clipboard),
          types_(std::move(types)),
          requested_(std::move(requested)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TextRequests() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    TextRequests(const TextRequests&) = delete;
    TextRequests& operator=(const TextRequests&) = delete;

    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr* /*result*/) override {
        if (kind != "xcb_generic_event_t" ||
            (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        xcb_selection_request_event_t request{};
        std::memcpy(&request, message, sizeof request);
        if (request.selection == clipboard_ && std::ranges::find(types_, request.target) != types_.end())
            requested_(request.time);
        return false;
    }

private:
    xcb_atom_t clipboard_;
    std::vector<xcb_atom_t> types_;
    std::function<void(xcb_timestamp_t)> requested_;
};

QByteArray bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }
std::string text(const QByteArray& data) {
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}
} // namespace

X11Pasteboard::X11Pasteboard() {
    if (!x_.ok()) {
        Log::appError("The clipboard watch couldn't connect to the X server");
        return;
    }
    xcb_connection_t* c = x_.get();
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) {
        Log::appError("The X server has no XFIXES extension; clipboard changes can't be followed");
        return;
    }
    xfixesEvent_ = xfixes->first_event;
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));

    clipboard_ = x_.atom("CLIPBOARD");
    timeProperty_ = x_.atom("_MULVO_SERVER_TIME");
    listener_ = xcb_generate_id(c);
    // Property changes bring the pieces of large transfers.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, listener_, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // Checked, so the server listens before the first write from Qt's connection.
    std::free(xcb_request_check(
        c, xcb_xfixes_select_selection_input_checked(c, listener_, clipboard_,
                                                     XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE)));

    QObject::connect(clipboard(), &QClipboard::changed, &context_, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !writing_) ++qtOutsideChanges_;
    });

    contents_ = std::make_unique<SelectionContents>(x_, listener_, clipboard_);
    events_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, &context_);
    QObject::connect(events_, &QSocketNotifier::activated, &context_, [this] { readable(); });
    tellSoon_.setSingleShot(true);
    QObject::connect(&tellSoon_, &QTimer::timeout, &context_, [this] { tell(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context_, [this] { letGoOfConcealed(); });
    std::vector<xcb_atom_t> text;
    text.reserve(textTypes.size());
    for (const std::string_view type : textTypes) text.push_back(x_.atom(type));
    requests_ = std::make_unique<TextRequests>(clipboard_, std::move(text),
                                               [this](xcb_timestamp_t time) { textRequested(time); });
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] {
        contents_->expire();
        pump();
    });
}

X11Pasteboard::~X11Pasteboard() {
    contents_.reset();
    if (x_.ok() && listener_ != XCB_NONE) {
        xcb_destroy_window(x_.get(), listener_);
        xcb_flush(x_.get());
    }
}

void X11Pasteboard::record(std::int64_t count, std::uint64_t stamp) {
    stamps_.emplace_back(count, stamp);
    while (stamps_.size() > keptStamps) stamps_.pop_front();
}

// Every owner change counts once. One made by this process for a write of ours
// was counted when the write returned; it only brings that write's server time.
void X11Pasteboard::takeInEvents() {
    if (!x_.ok() || listener_ == XCB_NONE) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
        if ((event->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            const bool setOwner = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
            const std::uint64_t stamp = OwnerChangeStamp::of(notify->timestamp, notify->owner);
            const bool ours = setOwner && !ownPending_.empty() && ownWindow(notify->owner);
            if (ours) {
                record(ownPending_.front(), stamp);
                ownPending_.pop_front();
            } else {
                record(++count_, stamp);
                ++outsideChanges_;
                // A zero timer: never run by the quiet event passes inside our own calls.
                if (!tellSoon_.isActive()) tellSoon_.start(0);
                contents_->reset(!setOwner                                         ? XCB_CURRENT_TIME
                                 : notify->selection_timestamp != XCB_CURRENT_TIME ? notify->selection_timestamp
                                                                                   : notify->timestamp);
            }
        } else if (const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                   (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && property->window == listener_ &&
                   property->atom == timeProperty_) {
            // Only the server sends it to our window's listeners: no other client can forge it.
            if ((event->response_type & 0x80) == 0) timeSeen_ = property->time;
        } else {
            contents_->handle(*event);
        }
        std::free(event);
    }
}

void X11Pasteboard::pump() {
    takeInEvents();
    if (const auto when = contents_ ? contents_->deadline() : std::nullopt) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*when - SelectionTransfer::Clock::now());
        deadline_.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
    } else {
        deadline_.stop();
    }
}

void X11Pasteboard::readable() {
    pump();
    tell();
}

void X11Pasteboard::tell() {
    if (outsideChanges_ == toldChanges_) return;
    toldChanges_ = outsideChanges_;
    if (onChange_) onChange_();
}

std::int64_t X11Pasteboard::changeCount() {
    takeInEvents();
    return count_;
}

void X11Pasteboard::load(std::int64_t count, const std::vector<std::string>& types, std::function<void()> ready) {
    takeInEvents();
    if (count != count_) return; // a newer change came first
    if (ours() || !contents_) {
        ready();
        return;
    }
    contents_->load(types, std::move(ready));
    pump();
}

std::optional<std::uint64_t> X11Pasteboard::stamp(std::int64_t count) const {
    for (const auto& [known, stamp] : stamps_)
        if (known == count) return stamp;
    return std::nullopt;
}

std::optional<std::int64_t> X11Pasteboard::countForStamp(std::uint64_t stamp) {
    takeInEvents();
    for (const auto& [count, known] : stamps_)
        if (known == stamp) return count;
    return std::nullopt;
}

void X11Pasteboard::catchUp() {
    takeInEvents();
    if (qtOutsideChanges_ >= outsideChanges_) return;
    // One pass over what has arrived, never a wait: only the time stamp of our
    // next write depends on Qt having seen the owner change, and own() retries
    // a refused write once.
    QCoreApplication::processEvents(quietEvents);
    qtOutsideChanges_ = outsideChanges_; // Qt skips some changes (stale timestamps): never wait for them
}

bool X11Pasteboard::concealed() const {
    const auto has = [&](std::string_view type) {
        return written_->hasFormat(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())));
    };
    return written_ && (has(Marker::concealed) || has(PasteboardType::kdePasswordHint));
}

void X11Pasteboard::textRequested(xcb_timestamp_t time) {
    // Qt refuses a request stamped before our write: a manager still reading
    // the copy before it has not read this one.
    if (stampedAt_ && time != XCB_CURRENT_TIME && time < *stampedAt_) return;
    ++textRequests_;
    // Queued: Qt answers the request once this filter has let it through.
    if (blankWait_) QMetaObject::invokeMethod(blankWait_, &QEventLoop::quit, Qt::QueuedConnection);
}

void X11Pasteboard::runEventsFor(std::chrono::milliseconds span, bool untilTextRequest) {
    QEventLoop wait;
    QTimer::singleShot(span, &wait, &QEventLoop::quit);
    if (untilTextRequest) blankWait_ = &wait;
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    blankWait_ = nullptr;
}

void X11Pasteboard::letGoOfConcealed() {
    takeInEvents();
    // Our wipes are of keys alone.
    if (!ours() || !written_ || (!concealed() && !written_->formats().isEmpty())) return;
    // Parcellite and Qlipper, among others, put their newest item back once
    // the clipboard has no owner: that is the key, read from us or from the
    // app that copied it, unless a blank copy came after it. A manager reads
    // a new copy within milliseconds; with none running, the quit waits.
    const int before = textRequests_;
    bool blankOwned = false;
    for (auto waited = std::chrono::milliseconds(0); textRequests_ == before && waited < blankReadLimit;
         waited += blankRetell) {
        auto* blank = new QMimeData;
        blank->setText(QStringLiteral(" "));
        // GPaste asks for this type first; Qt offers a text under the X names alone.
        blank->setData(QStringLiteral("text/plain;charset=utf-8"), " ");
        blank->setData(QString::fromUtf8(Marker::mulvo.data(), static_cast<qsizetype>(Marker::mulvo.size())), {});
        // A fresh copy keeps the first one's time: Qt refuses a request stamped
        // before its write, and a manager that asks every half second
        // (Parcellite) had each request stamped just before the next copy
        // reached it, and read none of them.
        if (!own(blank, blankOwned ? stampedAt_ : std::nullopt)) break;
        blankOwned = true;
        if (textRequests_ == before) runEventsFor(blankRetell, true);
    }
    for (auto waited = std::chrono::milliseconds(0); textRequests_ != before && waited < blankReadLimit;
         waited += blankReadPause) {
        const int seen = textRequests_;
        runEventsFor(blankReadPause, false);
        if (textRequests_ == seen) break;
    }
    if (blankOwned) return;
    // Given up rather than emptied: Qt then owns nothing to hand over
    // (SAVE_TARGETS), even when the server refuses the change.
    clipboard()->clear(QClipboard::Clipboard);
}

std::optional<xcb_timestamp_t> X11Pasteboard::serverTime() {
    if (!x_.ok() || listener_ == XCB_NONE) return std::nullopt;
    timeSeen_.reset();
    // Appending nothing changes no data, yet the server reports the change with its time.
    xcb_change_property(x_.get(), XCB_PROP_MODE_APPEND, listener_, timeProperty_, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x_.get());
    pollfd watched{xcb_get_file_descriptor(x_.get()), POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        takeInEvents();
        if (timeSeen_) return timeSeen_;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(x_.get()) ||
            ::poll(&watched, 1, static_cast<int>(left.count())) < 0)
            return std::nullopt;
    }
}

void X11Pasteboard::stampWithServerTime() {
    const std::optional<xcb_timestamp_t> now = serverTime();
    stampedAt_ = now && QtAppTime::set(*now) ? now : std::nullopt;
    if (!stampedAt_) Log::appError("The clipboard write is stamped with Qt's own time");
}

std::vector<std::string> X11Pasteboard::formats() {
    takeInEvents();
    std::vector<std::string> names;
    if (!ours()) {
        if (contents_) names = contents_->types();
    } else if (written_) {
        for (const QString& format : written_->formats()) names.push_back(format.toStdString());
    }
    return names;
}

std::optional<std::string> X11Pasteboard::data(std::string_view type) {
    takeInEvents();
    if (!ours()) {
        const std::string* loaded = contents_ ? contents_->data(type) : nullptr;
        return loaded ? std::optional<std::string>(*loaded) : std::nullopt;
    }
    const QString format = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
    if (!written_ || !written_->hasFormat(format)) return std::nullopt;
    return text(written_->data(format));
}

std::vector<std::string> X11Pasteboard::types() {
    std::vector<std::string> names = formats();
    const bool hinted = std::find(names.begin(), names.end(), PasteboardType::kdePasswordHint) != names.end();
    if (hinted && std::find(names.begin(), names.end(), Marker::concealed) == names.end() &&
        data(PasteboardType::kdePasswordHint) == "secret")
        names.emplace_back(Marker::concealed);
    return names;
}

std::vector<PasteboardItem> X11Pasteboard::items() {
    PasteboardItem item;
    for (const std::string& type : formats())
        if (std::optional<std::string> bytes = data(type)) item.set(type, std::move(*bytes));
    if (item.entries.empty()) return {};
    return {std::move(item)};
}

std::optional<std::string> X11Pasteboard::pngFromTiff(std::string_view tiff) {
    const QImage image = QImage::fromData(bytes(tiff), "TIFF");
    if (image.isNull()) return std::nullopt;
    QByteArray converted;
    QBuffer buffer(&converted);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return text(converted);
}

bool X11Pasteboard::ownWindow(xcb_window_t window) {
    if (window == XCB_NONE) return false;
    if (window == ownWindow_) return true;
    if (x_.clientPid(window) != ::getpid()) return false;
    ownWindow_ = window;
    return true;
}

bool X11Pasteboard::ownedByUs() { return x_.ok() && ownWindow(x_.selectionOwner(clipboard_)); }

void X11Pasteboard::owned(std::int64_t count, QMimeData* contents) {
    ownCount_ = count;
    written_ = contents;
    if (contents_) contents_->reset(XCB_CURRENT_TIME);
    pump(); // events that arrived during the round trips
}

std::optional<std::int64_t> X11Pasteboard::own(QMimeData* contents, std::optional<xcb_timestamp_t> at) {
    catchUp();
    if (at && QtAppTime::set(*at)) {
        stampedAt_ = at;
    } else {
        stampWithServerTime();
    }
    const std::int64_t pending = ++count_;
    ownPending_.push_back(pending);
    writing_ = true;
    clipboard()->setMimeData(contents, QClipboard::Clipboard);
    writing_ = false;
    if (ownedByUs()) {
        owned(count_, contents);
        return count_;
    }
    // Another client took the clipboard with a later time as we wrote: let
    // Qt take in that owner change and retry once, stamped anew.
    // Copied first: Qt deletes the refused contents when it takes in the owner change.
    auto* again = new QMimeData;
    for (const QString& format : contents->formats()) again->setData(format, contents->data(format));
    QCoreApplication::processEvents(quietEvents);
    stampWithServerTime();
    writing_ = true;
    clipboard()->setMimeData(again, QClipboard::Clipboard);
    writing_ = false;
    if (!ownedByUs()) {
        ownPending_.pop_back();
        // Nothing changed for this write: its count is given back unless an
        // outside change has taken a later one since.
        if (count_ == pending) --count_;
        Log::appError("The clipboard couldn't be written: another program holds it");
        return std::nullopt;
    }
    owned(count_, again);
    return count_;
}

std::optional<std::int64_t> X11Pasteboard::write(const std::vector<PasteboardItem>& items, PasteboardScope scope) {
    lastScope_ = scope;
    auto* contents = new QMimeData;
    for (const PasteboardItem& item : items)
        for (const auto& [type, bytesOfType] : item.entries) {
            const QString format = QString::fromStdString(type);
            if (!contents->hasFormat(format)) contents->setData(format, bytes(bytesOfType));
        }
    if (contents->hasFormat(QString::fromUtf8(Marker::concealed.data(), Marker::concealed.size())) &&
        !contents->hasFormat(
            QString::fromUtf8(PasteboardType::kdePasswordHint.data(), PasteboardType::kdePasswordHint.size())))
        contents->setData(
            QString::fromUtf8(PasteboardType::kdePasswordHint.data(), PasteboardType::kdePasswordHint.size()),
            QByteArray("secret"));
    return own(contents);
}

std::optional<std::int64_t> X11Pasteboard::clear() {
    lastScope_ = PasteboardScope::everywhere;
    // Holding the selection empty, rather than giving it up, keeps clipboard
    // managers from restoring what was wiped.
    return own(new QMimeData);
}

} // namespace mulvo
