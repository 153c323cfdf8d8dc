#pragma once
#include <QWidget>

#include "store/Clip.h"
#include "ui/kit/ChangeKeyButtons.h"

namespace mulvo {
class ClipCommands;
class Clock;
class Opener;
} // namespace mulvo

namespace mulvo::window {

// One overheard secret on the Overheard page: its kind, masked form and
// where and when it was copied, "Delete", then every app that read it in
// the order they read, and the ways to change the key when one of them may
// have kept it.
class LeakCard final : public QWidget {
public:
    static constexpr const char* keptIt = "listened and may have kept it";
    static constexpr const char* lookedAway = "listened, then looked away";

    // The line under the masked form: "Copied today at 14:05 from Terminal",
    // or for a clip put back "Put back from your history today at 14:05,
    // first copied from Terminal".
    static QString copiedLine(const Clip& clip, Date now);

    // All but `clip` and `parent` outlive the card; without an opener the link
    // to the provider opens nothing.
    LeakCard(ClipCommands& commands, kit::KeyBookAccess keys, const Clock& clock, Opener* opener, const Clip& clip,
             QWidget* parent = nullptr);
};

} // namespace mulvo::window
