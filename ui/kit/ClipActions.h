#pragma once
#include <string>
#include <vector>

#include <QString>

#include "app/ClipParts.h"
#include "store/Clip.h"

// What can be done with one copy in a clip row: the round buttons shown
// under the pointer and the items of the row's menu, and doing them. Every
// action goes through the model's parts; work that answers later holds those
// and the clip, never a view, so it finishes when the row is gone.
namespace mulvo::kit::ClipActions {

enum class Action { copy, peek, copyClean, once, pin, remove };

struct Item {
    Action action;
    QString label;
    std::string symbol; // the button's symbol; empty for a menu item

    bool operator==(const Item&) const = default;
};

constexpr const char* toastCopied = "Copied";
constexpr const char* toastCopiedForever = "Copied. Timed wiping is off.";
constexpr const char* toastCopiedClean = "Copied without the keys";
// "Copied. Mulvo wipes it in 60 s."
std::string toastCopiedSecret(std::int64_t clearAfter);
// What a copy put back says: "Copied", or for a secret when it goes.
std::string toastAfterCopy(bool secret, std::int64_t clearAfter);

// The hover buttons, left to right.
std::vector<Item> buttons(const Clip& clip, bool revealed);
// The menu's items, top to bottom; a divider goes before "Delete".
std::vector<Item> menu(const Clip& clip);

// Does `action` with `clip` as it is now. A copy from a button says so in a
// toast; the menu's copy does not.
void run(Action action, const Clip& clip, ClipParts parts, bool fromMenu);

} // namespace mulvo::kit::ClipActions
