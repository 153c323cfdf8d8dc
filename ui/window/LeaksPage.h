#pragma once
#include <vector>

#include <QWidget>

#include "app/ClipParts.h"
#include "store/Clip.h"
#include "ui/window/PageKit.h"

class QVBoxLayout;

namespace mulvo {
class KeyBook;
}

namespace mulvo::window {

// The Overheard page: the hushed secrets that other apps read from the
// clipboard, a card each, with a title that counts those an app may have
// kept. Read again from the history at each change of it. Whether the link
// client follows the clipboard log is read at each reading and not
// followed: a change of it alone shows at the next.
class LeaksPage final : public QWidget {
public:
    static constexpr const char* explanation =
        "The system notes every app that reads the clipboard. Mulvo's helper follows those notes and passes on only "
        "the app's name and the time, never the copy. The app you paste into doesn't count.";

    // "2 secrets were overheard." for `flagged` secrets an app may have kept;
    // with none, "Nobody kept a copy." when `listed` secrets were read all the
    // same (their readers looked away), else `unknown` when a secret was hushed
    // before its readers could be heard, else "Nobody listened in.".
    static QString title(std::size_t flagged, std::size_t listed, bool unknown = false);
    // The secrets with readings, newest first.
    static std::vector<Clip> overheard(const std::vector<Clip>& clips);

    // `demo`: the link service is not expected to run.
    LeaksPage(ClipParts parts, KeyBook& keys, bool demo, const PageKit& kit, QWidget* parent = nullptr);

    void refresh();

private:
    ClipParts parts_;
    KeyBook& keys_;
    bool demo_;
    PageKit kit_;
    QVBoxLayout* header_;
    QVBoxLayout* content_;
};

} // namespace mulvo::window
