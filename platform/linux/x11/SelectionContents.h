#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/x11/SelectionTransfer.h"

namespace mulvo {

// What has been read of the contents of a selection that another client owns,
// for one owner change: its types (as MIME types) and the data of those asked
// for, each read once, one transfer at a time, never waiting on the owner.
class SelectionContents {
public:
    // The most read of one copy, all types together: far above any real text
    // copy and above the image size the history keeps, while bounding what a
    // copy of hundreds of formats or an endless transfer can cost.
    static constexpr std::size_t maxBytes = std::size_t{64} << 20;
    // How long reading one copy may take in all.
    static constexpr std::chrono::seconds timeLimit{15};

    SelectionContents(XcbConnection& x, xcb_window_t window, xcb_atom_t selection);

    // The contents are now another owner's, taken at server time `time`:
    // forgets what was read and drops the loads waiting (their `ready` never runs).
    void reset(xcb_timestamp_t time);
    // Reads the types, then the data of those of `types` offered (of every
    // type when `types` is empty); `ready` runs once they are read or failed,
    // maybe before this returns.
    void load(const std::vector<std::string>& types, std::function<void()> ready);

    // Takes an event; true when it belonged to a transfer.
    bool handle(const xcb_generic_event_t& event);
    // Gives up on an owner that stays silent past the deadline.
    void expire();
    std::optional<SelectionTransfer::Clock::time_point> deadline() const;

    // The types offered, once read (empty when the owner gave none).
    const std::vector<std::string>& types() const { return types_; }
    // The data of a type, when read.
    const std::string* data(std::string_view type) const;

private:
    struct Load {
        std::vector<std::string> types;
        std::function<void()> ready;
    };

    std::vector<std::string> wanted(const Load& load) const;
    bool done(const Load& load) const;
    void enqueue(const Load& load);
    // The target to read a type from: for plain text the best string target offered.
    xcb_atom_t targetFor(std::string_view type) const;
    void tookTargets(std::optional<SelectionTransfer::Data> data);
    void tookData(std::optional<SelectionTransfer::Data> data);
    // Starts the next transfer when none runs.
    void next();
    // Runs `ready` of every load that has all it asked for.
    void settle();

    XcbConnection& x_;
    SelectionTransfer transfer_;
    xcb_atom_t targets_;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    SelectionTransfer::Clock::time_point giveUpAt_{};

    bool targetsAsked_ = false;
    bool targetsRead_ = false;
    std::vector<std::string> types_;
    std::map<std::string, xcb_atom_t, std::less<>> offered_; // target name -> atom
    std::map<std::string, std::optional<std::string>, std::less<>> data_;
    std::deque<std::string> queue_;
    std::string current_; // the type being read
    std::size_t bytes_ = 0;
    std::vector<Load> loads_;
};

} // namespace mulvo
