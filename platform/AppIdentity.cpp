/*
 * Matches an app against ids and against rows of known-app tables. A row matches when its own id,
 * or any of its Linux ids, is the app's bundle id or one of its aliases. Every comparison is
 * exact, and an empty id never matches an identity.
 */
#include "platform/AppIdentity.h"

#include <algorithm>

namespace mulvo {

bool AppIdentity::matches(std::string_view id) const {
    if (id.empty()) return false;
    if (bundleID && *bundleID == id) return true;
    return std::find(aliases.begin(), aliases.end(), id) != aliases.end();
}

bool AppIdentity::matchesAny(const std::vector<std::string>& ids) const {
    return std::any_of(ids.begin(), ids.end(), [this](const std::string& id) { return matches(id); });
}

bool KnownApp::named(std::string_view other) const {
    return id == other || std::find(linuxIDs.begin(), linuxIDs.end(), other) != linuxIDs.end();
}

bool KnownApp::matches(const AppIdentity& app) const { return app.matches(id) || app.matchesAny(linuxIDs); }

bool anyNamed(const std::vector<KnownApp>& rows, std::string_view id) {
    return std::any_of(rows.begin(), rows.end(), [id](const KnownApp& row) { return row.named(id); });
}

bool anyMatches(const std::vector<KnownApp>& rows, const AppIdentity& app) {
    return std::any_of(rows.begin(), rows.end(), [&app](const KnownApp& row) { return row.matches(app); });
}

} // namespace mulvo
