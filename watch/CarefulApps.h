#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/AppIdentity.h"

namespace mulvo::CarefulApps {

// A known app that the paste guard may watch. `app.id` is the identifier
// stored in the settings; `app.linuxIDs` are the desktop-file ids, flatpak ids
// and window classes of the same app on Linux (none when it has no Linux build).
struct Known {
    KnownApp app;
    std::string name;
    std::string group;

    const std::string& id() const { return app.id; }
};

// The 22 known apps, in display order.
const std::vector<Known>& known();
// The ids of every known app outside the "Browsers" group, in table order.
const std::vector<std::string>& defaultOn();

// True when the running app is one of the stored ids: directly, or through the
// known row that the stored id names.
bool contains(const std::vector<std::string>& stored, const AppIdentity& app);
// The id under which to store a running app: the id of its known row when it
// has one, else its own bundle id; empty when it has neither.
std::string storedID(const AppIdentity& app);

} // namespace mulvo::CarefulApps
