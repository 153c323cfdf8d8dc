#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <xcb/record.h>
#include <xcb/xcb.h>

#include "link/cliplog/ClientProcesses.h"
#include "link/cliplog/RecordedProtocol.h"

namespace mulvo {

// Follows who takes CLIPBOARD and who asks its owner for data, and prints each
// event as a line (ClipLogLines).
//
// The control connection owns a window that hears CLIPBOARD's owner changes
// (XFixes) and a RECORD context over every client: their ConvertSelection
// requests, the delivery of the owner-change notice, and clients connecting
// and leaving. The data connection receives what the context records, in
// server order, so a read belongs to the last owner change our window heard
// before it; the notices reaching the control connection itself are dropped.
// Nothing else is recorded: no input, and the clipboard's data is never read.
class ClipboardRecorder {
public:
    // The tool's exit statuses.
    enum class Status { stopped = 0, broken = 1, missingExtension = 3 };

    // Lines go to `output`, reasons for stopping to standard error.
    explicit ClipboardRecorder(int output);
    ~ClipboardRecorder();
    ClipboardRecorder(const ClipboardRecorder&) = delete;
    ClipboardRecorder& operator=(const ClipboardRecorder&) = delete;

    // Records until `stop` becomes readable (stopped) or a connection or the
    // output breaks.
    Status run(int stop);

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
    };
    using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

    std::optional<Status> setUp();
    std::optional<Status> checkExtensions();
    bool createContext();
    // Handles every recorded reply that has arrived; says why recording
    // cannot go on, or gives null.
    const char* takeRecorded();
    std::string linesOf(const xcb_record_enable_context_reply_t& reply);
    std::string ownerChanged(const RecordedProtocol::OwnerChange& change);
    std::string requested(const RecordedProtocol::SelectionRequest& request, std::uint32_t client);
    const std::string& atomName(xcb_atom_t atom);
    bool emit(const std::string& lines) const;

    int output_;
    Connection control_;
    Connection data_;
    std::optional<ClientProcesses> processes_;
    xcb_window_t window_ = XCB_NONE;
    std::uint32_t ownBase_ = 0;
    std::uint8_t notifyCode_ = 0;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t timestamp_ = XCB_ATOM_NONE;
    std::uint32_t context_ = 0;
    unsigned int recording_ = 0; // sequence of the enabling request
    // The change that reads belong to; none while CLIPBOARD has no owner or
    // before the first change we saw.
    std::optional<std::uint64_t> current_;
    std::unordered_map<xcb_atom_t, std::string> atomNames_;
};

} // namespace mulvo
