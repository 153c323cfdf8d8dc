#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "store/Clip.h"
#include "store/Uuid.h"

namespace mulvo {

// The hushed copy that is on the clipboard now, as the corner card, the status
// item and the paste guard show or test it.
struct HiddenNotice {
    Uuid clipID{};
    // The clip's secret kind, or "Secret".
    std::string kind{};
    // The name of the clip's source app.
    std::optional<std::string> source{};
    // When the clipboard will be wiped; absent when wiping is off.
    std::optional<Date> clearsAt{};
    // The change count at which the clip went on the clipboard: the wipes that
    // follow the notice act only while the clipboard still has it. Absent for a
    // preview, which puts nothing on the clipboard.
    std::optional<std::int64_t> changeCount{};
    // The last change of the clipboard for this clip failed (another program
    // keeps it): the secret is still there, unmarked or not wiped.
    bool clipboardUnchanged = false;
    // The clip went back on the clipboard from the history, not copied anew.
    bool putBack = false;

    bool operator==(const HiddenNotice&) const = default;
};

} // namespace mulvo
