#pragma once
#include <deque>
#include <utility>

#include <QObject>

#include "platform/Pasteboard.h"
#include "platform/linux/x11/XcbConnection.h"

class QMimeData;

namespace mulvo {

// The X11 CLIPBOARD selection. Contents go through QClipboard (a QGuiApplication
// must exist); owner changes are followed with XFixes on a connection of our own.
class X11Pasteboard final : public Pasteboard {
public:
    X11Pasteboard();
    ~X11Pasteboard() override;

    std::int64_t changeCount() override;
    std::optional<std::uint32_t> serverTime(std::int64_t count) const override;
    std::vector<std::string> types() override;
    std::vector<PasteboardItem> items() override;
    std::optional<std::string> data(std::string_view type) override;
    std::int64_t write(const std::vector<PasteboardItem>& items, PasteboardScope scope) override;
    std::int64_t clear() override;
    PasteboardScope lastScope() const override { return lastScope_; }

private:
    std::optional<std::string> pngFromTiff(std::string_view tiff) override;
    void takeInEvents();
    void record(std::int64_t count, std::uint32_t time);
    // Takes in pending owner changes, hands contents to Qt and checks that
    // this process became the owner.
    void own(QMimeData* contents);
    bool ownedByUs();
    // Lets Qt's clipboard take in the owner changes we have seen, so that it
    // does not answer with the contents of an earlier owner.
    void catchUp();
    std::vector<std::string> formats();

    XcbConnection x_;
    xcb_window_t listener_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    std::uint8_t xfixesEvent_ = 0;
    std::int64_t count_ = 0;
    // Own writes whose owner change the server has not reported yet, oldest first.
    std::deque<std::int64_t> ownPending_;
    std::deque<std::pair<std::int64_t, std::uint32_t>> times_;
    PasteboardScope lastScope_ = PasteboardScope::everywhere;
    std::int64_t outsideChanges_ = 0;   // counted from our XFixes events
    std::int64_t qtOutsideChanges_ = 0; // reported by QClipboard::changed
    bool writing_ = false;
    QObject context_;
};

} // namespace mulvo
