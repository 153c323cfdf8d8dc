/*
 * Records the X server's clipboard traffic with the RECORD extension and writes it to the output
 * descriptor as log lines. setUp opens a control connection, which serves atoms, the XFIXES owner
 * notices on a hidden window, X-Resource lookups and the recording context. It then opens a second
 * data connection that enables the context and receives its replies. run polls both connections
 * and a stop descriptor. Each recorded reply goes through linesOf, which keeps the client map
 * current, sets current_ from owner notices and turns ConvertSelection requests into read lines
 * stamped with current_.
 */
#include "link/cliplog/ClipboardRecorder.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <span>
#include <unistd.h>

#include <xcb/res.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include "link/cliplog/ClipLogLines.h"
#include "platform/linux/x11/OwnerChangeStamp.h"
#include "platform/linux/x11/XcbReply.h"

namespace mulvo {
namespace {

// The categories of recorded replies.
enum Category : std::uint8_t { fromServer = 0, fromClient = 1, clientStarted = 2, clientDied = 3, startOfData = 4 };

// The core-protocol opcode of ConvertSelection, the one core request the context records.
constexpr std::uint8_t convertSelection = 24;
// Atoms live as long as the server, and any client may make new ones.
constexpr std::size_t keptAtomNames = 4096;

void complain(const std::string& why) { std::fprintf(stderr, "mulvo-clipboard-log: %s\n", why.c_str()); }

// Logs the reason and yields broken, for both Status and optional<Status> returns.
ClipboardRecorder::Status broken(const char* why) {
    complain(why);
    return ClipboardRecorder::Status::broken;
}

bool lost(xcb_connection_t* connection) { return xcb_connection_has_error(connection) != 0; }

xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && screens.rem; ++i) xcb_screen_next(&screens);
    return screens.rem ? screens.data : nullptr;
}

} // namespace

ClipboardRecorder::ClipboardRecorder(int output) : output_(output) {}

ClipboardRecorder::~ClipboardRecorder() = default;

ClipboardRecorder::Status ClipboardRecorder::run(int stop) {
    if (const auto failed = setUp()) return *failed;
    std::array<pollfd, 3> watched{{{stop, POLLIN, 0},
                                   {xcb_get_file_descriptor(control_.get()), POLLIN, 0},
                                   {xcb_get_file_descriptor(data_.get()), POLLIN, 0}}};
    for (;;) {
        // Round trips on the control connection queue its events without a
        // wake-up of poll(): take them first. All are dropped.
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(control_.get())) std::free(event);
        // Checked before every wait, so a connection that failed during the last pass ends the run
        // instead of being polled again.
        if (lost(control_.get()) || lost(data_.get())) return broken("the connection to the X server broke");
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return broken("poll failed");
        }
        // The stop descriptor wins over pending data: the run ends without taking what is
        // recorded.
        if (watched[0].revents) return Status::stopped;
        if (watched[1].revents)
            while (xcb_generic_event_t* event = xcb_poll_for_event(control_.get())) std::free(event);
        if (watched[2].revents)
            if (const char* why = takeRecorded()) return broken(why);
    }
}

std::optional<ClipboardRecorder::Status> ClipboardRecorder::setUp() {
    int screenNumber = 0;
    // A null display name means the DISPLAY environment variable; screenNumber receives the
    // display's screen.
    control_.reset(xcb_connect(nullptr, &screenNumber));
    if (lost(control_.get())) return broken("can't connect to the X server");
    if (const auto missing = checkExtensions()) return missing;
    xcb_connection_t* c = control_.get();
    const xcb_screen_t* screen = screenOf(c, screenNumber);
    if (!screen) return broken("the X server has no such screen");

    const std::array<const char*, 3> names{"CLIPBOARD", "TARGETS", "TIMESTAMP"};
    std::array<xcb_intern_atom_cookie_t, 3> asked{};
    // All three intern requests go out before any reply is awaited, making one round trip;
    // only_if_exists 0 creates missing atoms.
    for (std::size_t i = 0; i < names.size(); ++i)
        asked[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::string_view(names[i]).size()), names[i]);
    std::array<xcb_atom_t*, 3> atoms{&clipboard_, &targets_, &timestamp_};
    for (std::size_t i = 0; i < names.size(); ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, asked[i], nullptr));
        if (!reply) return broken("the X server refused an atom");
        *atoms[i] = reply->atom;
    }

    window_ = xcb_generate_id(c);
    // An unmapped 1x1 input-only window on the root, there only to receive the XFIXES notices.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // A checked request, so a refusal shows up here rather than as an error event the loop would
    // drop.
    if (XcbReply<xcb_generic_error_t> error{xcb_request_check(
            c, xcb_xfixes_select_selection_input_checked(c, window_, clipboard_,
                                                         XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                             XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                             XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE))})
        return broken("the X server refused to report clipboard owners");
    // The base of this connection's ids: recorded server traffic that carries it is traffic to our
    // own client.
    ownBase_ = xcb_get_setup(c)->resource_id_base;
    processes_.emplace(c);

    if (!createContext()) return broken("the X server refused a recording context");
    // The context is created on the control connection and then enabled on its own connection,
    // whose one request keeps answering with recorded replies under the sequence number kept in
    // recording_.
    data_.reset(xcb_connect(nullptr, nullptr));
    if (lost(data_.get())) return broken("can't connect to the X server");
    recording_ = xcb_record_enable_context(data_.get(), context_).sequence;
    // Nothing waits for a reply here, so the request must be flushed explicitly.
    xcb_flush(data_.get());
    return std::nullopt;
}

std::optional<ClipboardRecorder::Status> ClipboardRecorder::checkExtensions() {
    xcb_connection_t* c = control_.get();
    const std::array<std::pair<xcb_extension_t*, const char*>, 3> needed{
        {{&xcb_xfixes_id, "XFIXES"}, {&xcb_record_id, "RECORD"}, {&xcb_res_id, "X-Resource"}}};
    // All three queries are prefetched, so the lookups below cost one round trip.
    for (const auto& [extension, name] : needed) xcb_prefetch_extension_data(c, extension);
    for (const auto& [extension, name] : needed) {
        const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, extension);
        if (!present || !present->present) {
            complain(std::string("the X server has no ") + name + " extension");
            return Status::missingExtension;
        }
    }
    notifyCode_ =
        static_cast<std::uint8_t>(xcb_get_extension_data(c, &xcb_xfixes_id)->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // Each extension wants its version asked before use; client ids came with X-Resource 1.2.
    const auto xfixes = xcb_xfixes_query_version(c, 5, 0);
    const auto record = xcb_record_query_version(c, 1, 13);
    const auto res = xcb_res_query_version(c, 1, 2);
    std::free(xcb_xfixes_query_version_reply(c, xfixes, nullptr));
    std::free(xcb_record_query_version_reply(c, record, nullptr));
    // Only the X-Resource version is checked: 1.1 fails, while 1.2 and 2.0 pass; the other two
    // replies are freed unread.
    XcbReply<xcb_res_query_version_reply_t> resVersion(xcb_res_query_version_reply(c, res, nullptr));
    if (!resVersion || resVersion->server_major < 1 ||
        (resVersion->server_major == 1 && resVersion->server_minor < 2)) {
        complain("the X server has no X-Resource extension of version 1.2");
        return Status::missingExtension;
    }
    return std::nullopt;
}

bool ClipboardRecorder::createContext() {
    xcb_connection_t* c = control_.get();
    context_ = xcb_generate_id(c);
    xcb_record_range_t range{};
    // Each range is one code wide: ConvertSelection from clients and the XFIXES notice delivered
    // by the server, plus the connects and disconnects of all clients.
    range.core_requests = {convertSelection, convertSelection};
    range.delivered_events = {notifyCode_, notifyCode_};
    range.client_started = 1;
    range.client_died = 1;
    const xcb_record_client_spec_t everyone = XCB_RECORD_CS_ALL_CLIENTS;
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_record_create_context_checked(c, context_, 0, 1, 1, &everyone, &range)));
    return !error;
}

const char* ClipboardRecorder::takeRecorded() {
    for (;;) {
        void* raw = nullptr;
        xcb_generic_error_t* error = nullptr;
        // With no reply ready the loop goes back to poll. Any error is freed, and a completed poll
        // without a reply ends the recording.
        if (!xcb_poll_for_reply(data_.get(), recording_, &raw, &error))
            return lost(data_.get()) ? "the connection to the X server broke" : nullptr;
        std::free(error);
        if (!raw) return lost(data_.get()) ? "the connection to the X server broke" : "recording ended";
        XcbReply<xcb_record_enable_context_reply_t> reply(static_cast<xcb_record_enable_context_reply_t*>(raw));
        // An empty result writes nothing; a failed write ends the recorder with the closed-output
        // reason.
        if (const std::string lines = linesOf(*reply); !lines.empty() && !emit(lines)) return "the output is closed";
    }
}

std::string ClipboardRecorder::linesOf(const xcb_record_enable_context_reply_t& reply) {
    const std::span<const std::uint8_t> data(xcb_record_enable_context_data(&reply),
                                             static_cast<std::size_t>(xcb_record_enable_context_data_length(&reply)));
    // client_swapped says the recorded client's byte order differs from ours, for the parsers to
    // undo.
    const bool swapped = reply.client_swapped != 0;
    std::string lines;
    switch (reply.category) {
    case startOfData:
        // The first reply of the recording: clients already connected are looked up in one go
        // before ready is written, so reads from here on find their process.
        processes_->addAll();
        lines = ClipLogLines::ready();
        break;
    case clientStarted: processes_->add(reply.xid_base); break;
    case clientDied: processes_->remove(reply.xid_base); break;
    case fromServer:
        // Every listener's notice is recorded; ours alone keeps its place among the reads.
        if (reply.xid_base == ownBase_)
            for (const auto& change : RecordedProtocol::ownerChanges(data, notifyCode_, swapped))
                lines += ownerChanged(change);
        break;
    case fromClient:
        // Each request is attributed to the client whose id base the recorded reply carries.
        for (const auto& request : RecordedProtocol::selectionRequests(data, swapped))
            lines += requested(request, reply.xid_base);
        break;
    default: break;
    }
    return lines;
}

std::string ClipboardRecorder::ownerChanged(const RecordedProtocol::OwnerChange& change) {
    // Notices for other windows or selections are ignored. A destroyed owner window, a closed
    // owner client or an owner of None clears current_, so later reads are not stamped with a gone
    // owner.
    if (change.window != window_ || change.selection != clipboard_) return {};
    if (change.subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER || change.owner == XCB_NONE) {
        current_.reset();
        return {};
    }
    current_ = OwnerChangeStamp::of(change.timestamp, change.owner);
    const ClientProcess* owner = processes_->of(change.owner);
    // An owner whose process is unknown writes no line, yet current_ stays set and its reads are
    // still reported.
    return owner ? ClipLogLines::wrote(*current_, change.owner, owner->name(), owner->pid) : std::string();
}

std::string ClipboardRecorder::requested(const RecordedProtocol::SelectionRequest& request, std::uint32_t client) {
    // The type list and the time of the copy are no data.
    if (!current_ || request.selection != clipboard_ || request.target == targets_ || request.target == timestamp_)
        return {};
    const ClientProcess* reader = processes_->of(client);
    return ClipLogLines::read(*current_, atomName(request.target), reader ? reader->image : std::string(),
                              reader ? reader->pid : 0);
}

// A miss costs a blocking round trip on the control connection, and a cache holding keptAtomNames
// entries is emptied whole. A failed lookup is cached as an empty name.
const std::string& ClipboardRecorder::atomName(xcb_atom_t atom) {
    if (const auto known = atomNames_.find(atom); known != atomNames_.end()) return known->second;
    if (atomNames_.size() >= keptAtomNames) atomNames_.clear();
    xcb_connection_t* c = control_.get();
    XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply.get()),
                                           static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())))
                             : std::string();
    return atomNames_.emplace(atom, std::move(name)).first->second;
}

// One write for the lines of one recorded reply: the reader takes them whole.
bool ClipboardRecorder::emit(const std::string& lines) const {
    // Partial writes continue with the rest; a zero return or any error other than EINTR reports
    // failure.
    std::string_view rest = lines;
    while (!rest.empty()) {
        const ssize_t written = ::write(output_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace mulvo
