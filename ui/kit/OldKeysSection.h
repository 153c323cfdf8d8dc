#pragma once
#include <vector>

#include <QWidget>

#include "store/KeyPrint.h"
#include "ui/kit/ChangeKeyButtons.h"

class QVBoxLayout;

namespace mulvo {
class Clock;
class Opener;
class Preferences;
} // namespace mulvo

namespace mulvo::kit {

class Card;

// "Keys that have been around": a card with one row per key still being copied
// but first seen longer ago than the user's limit, each with its change
// buttons, and a note under the card. Hidden, taking no space, while no key
// qualifies. Rebuilt on every change of the history and of the limit.
class OldKeysSection final : public QWidget {
public:
    static constexpr int dividerIndent = 66;

    // The keys to list at `now` under a limit of `days` days: none when the
    // limit is 0 or less, or beyond what the key book counts in.
    static std::vector<KeyPrint> keys(const KeyBook& book, Date now, std::int64_t days);
    // "In use for 90 days · 5 copies".
    static QString inUse(const KeyPrint& print, Date now);

    // All but `parent` outlive the section. `preferences` hold the limit.
    OldKeysSection(KeyBookAccess access, Preferences& preferences, const Clock& clock, Opener* opener,
                   QWidget* parent = nullptr);

private:
    void rebuild();

    KeyBookAccess access_;
    Preferences& preferences_;
    const Clock& clock_;
    Opener* opener_;
    Card* card_;
};

} // namespace mulvo::kit
