#include "platform/linux/x11/X11Pasteboard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <xcb/xfixes.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
constexpr std::size_t keptTimes = 512;

// Targets of the selection protocol itself and the legacy string targets that
// Qt folds into text/plain: not contents types.
bool protocolTarget(const std::string& name) {
    static constexpr std::array<std::string_view, 12> names = {"TARGETS",
                                                               "MULTIPLE",
                                                               "TIMESTAMP",
                                                               "SAVE_TARGETS",
                                                               "DELETE",
                                                               "INCR",
                                                               "TEXT",
                                                               "STRING",
                                                               "UTF8_STRING",
                                                               "COMPOUND_TEXT",
                                                               "application/x-qt-image",
                                                               "text/plain;charset=utf-8"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

// Events processed while we wait for Qt's clipboard: neither input nor timers,
// so no timer-driven caller runs again inside its own call.
constexpr QEventLoop::ProcessEventsFlags quietEvents =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;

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
    listener_ = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, listener_, x_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Checked, so the server listens before the first write from Qt's connection.
    std::free(xcb_request_check(
        c, xcb_xfixes_select_selection_input_checked(c, listener_, clipboard_,
                                                     XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE)));

    QObject::connect(clipboard(), &QClipboard::changed, &context_, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !writing_) ++qtOutsideChanges_;
    });
}

X11Pasteboard::~X11Pasteboard() {
    if (x_.ok() && listener_ != XCB_NONE) {
        xcb_destroy_window(x_.get(), listener_);
        xcb_flush(x_.get());
    }
}

void X11Pasteboard::record(std::int64_t count, std::uint32_t time) {
    times_.emplace_back(count, time);
    while (times_.size() > keptTimes) times_.pop_front();
}

// Every owner change counts once. One made by this process for a write of ours
// was counted when the write returned; it only brings that write's server time.
void X11Pasteboard::takeInEvents() {
    if (!x_.ok() || listener_ == XCB_NONE) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
        if ((event->response_type & 0x7f) == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            const bool setOwner = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER;
            const std::uint32_t time = setOwner && notify->selection_timestamp != XCB_CURRENT_TIME
                                           ? notify->selection_timestamp
                                           : notify->timestamp;
            const bool ours = setOwner && notify->owner != XCB_NONE && !ownPending_.empty() &&
                              x_.clientPid(notify->owner) == ::getpid();
            if (ours) {
                record(ownPending_.front(), time);
                ownPending_.pop_front();
            } else {
                record(++count_, time);
                ++outsideChanges_;
            }
        }
        std::free(event);
    }
}

std::int64_t X11Pasteboard::changeCount() {
    takeInEvents();
    return count_;
}

std::optional<std::uint32_t> X11Pasteboard::serverTime(std::int64_t count) const {
    for (const auto& [known, time] : times_)
        if (known == count) return time;
    return std::nullopt;
}

void X11Pasteboard::catchUp() {
    takeInEvents();
    if (qtOutsideChanges_ >= outsideChanges_) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (qtOutsideChanges_ < outsideChanges_ && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(quietEvents, 10);
    qtOutsideChanges_ = outsideChanges_; // Qt skips some changes (stale timestamps): never wait twice
}

std::vector<std::string> X11Pasteboard::formats() {
    catchUp();
    std::vector<std::string> names;
    const QMimeData* contents = clipboard()->mimeData(QClipboard::Clipboard);
    if (!contents) return names;
    for (const QString& format : contents->formats()) {
        std::string name = format.toStdString();
        if (!protocolTarget(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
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
    const std::vector<std::string> types = formats(); // catches up
    const QMimeData* contents = clipboard()->mimeData(QClipboard::Clipboard);
    if (!contents) return {};
    PasteboardItem item;
    for (const std::string& type : types) {
        const QString format = QString::fromStdString(type);
        if (contents->hasFormat(format)) item.set(type, text(contents->data(format)));
    }
    if (item.entries.empty()) return {};
    return {std::move(item)};
}

std::optional<std::string> X11Pasteboard::data(std::string_view type) {
    catchUp();
    const QMimeData* contents = clipboard()->mimeData(QClipboard::Clipboard);
    const QString format = QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
    if (!contents || !contents->hasFormat(format)) return std::nullopt;
    return text(contents->data(format));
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

bool X11Pasteboard::ownedByUs() { return x_.ok() && x_.clientPid(x_.selectionOwner(clipboard_)) == ::getpid(); }

void X11Pasteboard::own(QMimeData* contents) {
    catchUp(); // Qt stamps the write with the newest server time it has seen
    ownPending_.push_back(++count_);
    writing_ = true;
    clipboard()->setMimeData(contents, QClipboard::Clipboard);
    writing_ = false;
    if (ownedByUs()) return;
    // Qt stamps the request with the last server time it has seen; one older
    // than the current owner's is refused. Let Qt catch up once and retry.
    QCoreApplication::processEvents(quietEvents);
    auto* again = new QMimeData;
    for (const QString& format : contents->formats()) again->setData(format, contents->data(format));
    writing_ = true;
    clipboard()->setMimeData(again, QClipboard::Clipboard);
    writing_ = false;
    if (!ownedByUs()) {
        ownPending_.pop_back();
        Log::appError("The clipboard couldn't be written: another program holds it");
    }
}

std::int64_t X11Pasteboard::write(const std::vector<PasteboardItem>& items, PasteboardScope scope) {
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
    own(contents);
    return count_;
}

std::int64_t X11Pasteboard::clear() {
    lastScope_ = PasteboardScope::everywhere;
    // Holding the selection empty, rather than giving it up, keeps clipboard
    // managers from restoring what was wiped.
    own(new QMimeData);
    return count_;
}

} // namespace mulvo
